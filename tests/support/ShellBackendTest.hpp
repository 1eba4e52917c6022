// A runtime on the simulated clock talking to a local backend over loopback HTTPS with peer
// verification: the PlayFab client, the connectivity probe and Google Play Games sign-in are all
// pointed at it, and the client trusts its certificate through the extra CA setting.
#pragma once

#include "local-backend/LocalBackend.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "support/EngineTest.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace backend_test {

class ShellBackendTest : public testing_support::EngineTest {
protected:
    static constexpr const char* DEVICE_ID = "device-0001";

    ShellBackendTest();
    // With this TOML title file (see tools/local-backend/README.md) instead of the built-in title.
    explicit ShellBackendTest(const std::string& titleToml);
    void TearDown() override;

    local_backend::LocalBackend& Backend() { return *m_backend; }
    // The next calls of `operation` fail with the PlayFab error of that name.
    void Fail(const std::string& operation, const std::string& errorName,
              const std::string& message = "Injected failure");
    // The players as the admin endpoint lists them.
    nlohmann::json Players();
    // Creates the player of `customId` if needed and sets the given balances.
    void SetBalances(const std::string& customId, const nlohmann::json& virtualCurrency);
    // Google Play Games sign-in answered as the settings say, against the backend's endpoint.
    void SignInWith(GooglePlayGames::SignInSettings::Outcome outcome,
                    const std::string& failMessage = {});

private:
    void Start(local_backend::Options options);

    std::unique_ptr<local_backend::LocalBackend> m_backend;
};

} // namespace backend_test
