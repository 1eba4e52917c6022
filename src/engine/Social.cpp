/*
 * Hands out the local user of the platform set last, or a built-in user who is never signed in
 * while none is set.
 */
#include "engine/Social.hpp"

#include "engine/Runtime.hpp"

namespace engine {
namespace {

class NoLocalUser final : public ILocalUser {
public:
    bool Authenticated() const override { return false; }
    void Authenticate(std::function<void(bool, std::string)> done) override {
        // Posted rather than called here, so the caller's code never runs inside its own request.
        // The check matters because calling an empty function throws.
        Runtime::Current().PostToMainThread([done = std::move(done)] {
            if (done) {
                done(false, "No social platform is active");
            }
        });
    }
    std::string UserName() const override { return {}; }
    std::string Id() const override { return {}; }
    std::shared_ptr<Texture> Image() const override { return nullptr; }
};

std::shared_ptr<ISocialPlatform>& ActivePlatform() {
    static std::shared_ptr<ISocialPlatform> platform;
    return platform;
}

} // namespace

ILocalUser& Social::LocalUser() {
    static NoLocalUser none;
    auto& platform = ActivePlatform();
    return platform ? platform->LocalUser() : none;
}

void Social::SetActive(std::shared_ptr<ISocialPlatform> platform) {
    // Null brings back the built-in user. Fetch `LocalUser` again afterwards, as an earlier
    // reference may belong to the replaced platform.
    ActivePlatform() = std::move(platform);
}

std::shared_ptr<ISocialPlatform> Social::Active() {
    return ActivePlatform();
}

} // namespace engine
