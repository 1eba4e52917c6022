/*
 * Tests signing in through the engine's social layer with the Google Play Games platform behind
 * it. Initialise hands over the settings, builds the client configuration and activates the
 * platform; SignIn then authenticates the local user and waits until the callback has answered.
 * The tests try fixed outcomes, a local HTTP server and an address where nothing answers, and read
 * the results from the platform instance and the local user, both reached through static calls.
 */
#include "platform/gpgs/PlayGamesPlatform.hpp"

#include "engine/Social.hpp"
#include "support/EngineTest.hpp"
#include "support/TestHttpServer.hpp"

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

namespace {

using GooglePlayGames::PlayGamesClientConfiguration;
using GooglePlayGames::PlayGamesPlatform;
using GooglePlayGames::SignInSettings;

class PlayGamesPlatformTest : public testing_support::EngineTest {
protected:
    // The defaults stand for a callback that has not come yet: no success and no message until
    // done turns true.
    struct Outcome {
        bool done = false;
        bool success = false;
        std::string message;
    };

    static void Initialise(SignInSettings settings) {
        PlayGamesPlatform::Configure(std::move(settings));
        PlayGamesPlatform::InitializeInstance(PlayGamesClientConfiguration::Builder()
                                                  .AddOauthScope("profile")
                                                  .RequestServerAuthCode(false)
                                                  .RequestIdToken()
                                                  .Build());
        // With debug logging on, the log check in EndpointIssuesTheCodeAndThePicture covers the
        // debug lines too.
        PlayGamesPlatform::DebugLogEnabled = true;
        PlayGamesPlatform::Activate();
    }

    // The callback writes into a local by reference, so the method waits for it before returning.
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and would not
    // compile here. If the limit of 100 runs out, the caller gets the default outcome, with
    // success false.
    Outcome SignIn() {
        Outcome outcome;
        engine::Social::LocalUser().Authenticate([&](bool success, std::string message) {
            outcome = {true, success, std::move(message)};
        });
        EXPECT_FALSE(outcome.done) << "sign-in never completes inside the call";
        EXPECT_TRUE(RunUntil([&] { return outcome.done; }, 100));
        return outcome;
    }
};

TEST_F(PlayGamesPlatformTest, ConfigurationKeepsWhatWasAskedFor) {
    Initialise({});
    const auto& configuration = PlayGamesPlatform::Instance().Configuration();
    EXPECT_EQ(configuration.Scopes, std::vector<std::string>{"profile"});
    // The builder was given false, yet a code is requested: the call itself asks for the code, and
    // its argument ends up in ForceRefresh.
    EXPECT_TRUE(configuration.RequestServerAuthCode);
    EXPECT_FALSE(configuration.ForceRefresh);
    EXPECT_TRUE(configuration.RequestIdToken);
}

TEST_F(PlayGamesPlatformTest, WithoutInitialisingOrActivatingSignInFails) {
    EXPECT_FALSE(SignIn().success) << "no social platform is active yet";
    // Activated but never initialised, the platform answers with a message of its own.
    PlayGamesPlatform::Activate();
    const Outcome outcome = SignIn();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, "O Google Play Games não foi iniciado");
}

TEST_F(PlayGamesPlatformTest, SettingsAnswerTheSignIn) {
    struct Case {
        SignInSettings::Outcome setting;
        bool success;
        std::string message;
    };
    // Succeed has to stay last, because the checks after the loop read the user name and the auth
    // code that the final sign-in left behind.
    const std::vector<Case> cases = {
        {SignInSettings::Outcome::Cancel, false, PlayGamesPlatform::CANCELLED_MESSAGE},
        {SignInSettings::Outcome::Fail, false, "Servidor fora do ar"},
        {SignInSettings::Outcome::Succeed, true, ""},
    };
    for (const auto& c : cases) {
        SignInSettings settings;
        settings.outcome = c.setting;
        settings.failMessage = "Servidor fora do ar";
        settings.playerName = "Ana";
        Initialise(settings);
        const Outcome outcome = SignIn();
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(engine::Social::LocalUser().Authenticated(), c.success);
    }
    EXPECT_EQ(engine::Social::LocalUser().UserName(), "Ana");
    // No endpoint is set in this test, so a successful sign-in has a server auth code even without
    // one.
    EXPECT_FALSE(PlayGamesPlatform::Instance().GetServerAuthCode().empty());
}

TEST_F(PlayGamesPlatformTest, EndpointIssuesTheCodeAndThePicture) {
    testing_support::TestHttpServer service;
    std::string askedFor;
    service.Routes().Post(
        "/google/sign-in", [&](const httplib::Request& request, httplib::Response& response) {
            askedFor = nlohmann::json::parse(request.body).value("PlayerName", "");
            response.set_content(nlohmann::json{{"ServerAuthCode", "code-123"},
                                                {"PlayerId", "g-1"},
                                                {"PlayerName", "Bia"},
                                                {"AvatarUrl", service.Url("/avatar.png")}}
                                     .dump(),
                                 "application/json");
        });
    service.Routes().Get("/avatar.png", [](const httplib::Request&, httplib::Response& response) {
        std::string png;
        // Four by four RGB pixels take 48 bytes; the stride of 12 passed below is one row, 4 * 3.
        const unsigned char pixels[4 * 4 * 3] = {};
        stbi_write_png_to_func(
            [](void* out, void* data, int size) {
                // stb may hand over the file in several pieces, so each one is appended.
                static_cast<std::string*>(out)->append(static_cast<char*>(data), size);
            },
            &png, 4, 4, 3, pixels, 12);
        response.set_content(png, "image/png");
    });
    service.Start();

    SignInSettings settings;
    settings.endpoint = service.Url("/google/sign-in");
    settings.playerName = "Bia";
    Initialise(settings);
    ASSERT_TRUE(SignIn().success);
    EXPECT_EQ(askedFor, "Bia");
    EXPECT_EQ(PlayGamesPlatform::Instance().GetServerAuthCode(), "code-123");
    EXPECT_EQ(engine::Social::LocalUser().Id(), "g-1");
    // The picture comes from a second request, so it may still be missing when the sign-in reports
    // success.
    ASSERT_TRUE(RunUntil([] { return engine::Social::LocalUser().Image() != nullptr; }, 100));
    EXPECT_EQ(engine::Social::LocalUser().Image()->Width, 4);
    EXPECT_EQ(CountLog("code-123"), 0) << "the server auth code never reaches the log";
}

TEST_F(PlayGamesPlatformTest, UnreachableEndpointFailsWithAMessage) {
    testing_support::TestHttpServer gone;
    gone.Start();
    SignInSettings settings;
    settings.endpoint = gone.Url("/google/sign-in");
    // The address is taken while the server runs; stopping it leaves nothing there to answer.
    gone.Stop();
    Initialise(settings);
    const Outcome outcome = SignIn();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, "Não foi possível entrar com o Google Play Games");
    EXPECT_EQ(ErrorLines().size(), 1u) << "one line says why";
    EXPECT_FALSE(engine::Social::LocalUser().Authenticated());
}

} // namespace
