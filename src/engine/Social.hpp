// The social platform the application signs in with, and its local user: authenticated flag,
// authentication request, user name, identifier and profile image. A platform stand-in (such as
// the Google Play Games one) activates itself here; without one, authentication fails.
//
// Main thread only. Authentication always completes on a later frame, never inside the call.
#pragma once

#include "engine/Texture.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class ILocalUser {
public:
    virtual ~ILocalUser() = default;
    virtual bool Authenticated() const = 0;
    // The completion gets the outcome and the platform's message.
    virtual void Authenticate(std::function<void(bool success, std::string message)> done) = 0;
    virtual std::string UserName() const = 0;
    virtual std::string Id() const = 0;
    // Null until the platform has the picture.
    virtual std::shared_ptr<Texture> Image() const = 0;
};

class ISocialPlatform {
public:
    virtual ~ISocialPlatform() = default;
    virtual ILocalUser& LocalUser() = 0;
};

class Social {
public:
    static ILocalUser& LocalUser();
    static void SetActive(std::shared_ptr<ISocialPlatform> platform);
    static std::shared_ptr<ISocialPlatform> Active();
};

} // namespace engine
