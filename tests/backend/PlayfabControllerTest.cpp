/*
 * Logs a player in through PlayfabController against the backend behind ShellBackendTest, then
 * checks the response handed to the callback, the player records and the controller's logged-in
 * flag. The answers come back while frames run, so a test makes a call and then waits with
 * RunUntil before it reads anything. The controller is a member of the fixture, so each test
 * starts with a new one whose flag is unset.
 */
#include "backend/PlayfabController.hpp"

#include "support/ShellBackendTest.hpp"

namespace {

using namespace Kavrik::Backend;

class PlayfabControllerTest : public backend_test::ShellBackendTest {
protected:
    // Runs until the callback has answered, and returns what it got.
    std::shared_ptr<LoginResponse> LoginWithCustomId() {
        std::shared_ptr<LoginResponse> answer;
        controller.LoginWithCustomID(
            [&](std::shared_ptr<LoginResponse> response) { answer = std::move(response); });
        // A fatal ASSERT cannot be used in a function that returns a value, so a timeout is
        // recorded here and the caller gets null.
        EXPECT_TRUE(RunUntil([&] { return answer != nullptr; }, 600));
        return answer;
    }

    PlayfabController controller;
};

TEST_F(PlayfabControllerTest, CustomIdLoginCreatesTheAccountAndReportsItsId) {
    ASSERT_FALSE(controller.IsLoggedIn());
    auto response = LoginWithCustomId();
    ASSERT_NE(response, nullptr);
    EXPECT_FALSE(response->HasError());
    EXPECT_EQ(response->ErrorCode(), BackendErrors::None);
    EXPECT_TRUE(controller.IsLoggedIn());
    const auto players = Players();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(response->UserID(), players[0]["PlayFabId"]);
    EXPECT_EQ(players[0]["CustomIds"][0], DEVICE_ID);
}

TEST_F(PlayfabControllerTest, FailedLoginCarriesTheServiceMessageAndKeepsTheFlag) {
    // The success comes first, or the last check could not tell a flag that was kept from one that
    // was never set.
    ASSERT_FALSE(LoginWithCustomId()->HasError());
    Fail("LoginWithCustomID", "ServiceUnavailable", "Serviço em manutenção");
    auto response = LoginWithCustomId();
    EXPECT_TRUE(response->HasError());
    EXPECT_EQ(response->ErrorCode(), BackendErrors::Network);
    EXPECT_EQ(response->ErrorMessage(), "Serviço em manutenção");
    EXPECT_TRUE(controller.IsLoggedIn()) << "an earlier success still counts";
}

TEST_F(PlayfabControllerTest, GoogleLoginUsesTheServerAuthCode) {
    GooglePlayGames::PlayGamesPlatform::InitializeInstance({});
    GooglePlayGames::PlayGamesPlatform::Activate();
    bool signedIn = false;
    engine::Social::LocalUser().Authenticate(
        [&](bool success, std::string) { signedIn = success; });
    ASSERT_TRUE(RunUntil([&] { return signedIn; }, 600));

    std::shared_ptr<LoginResponse> answer;
    controller.LinkGooglePlayAccount(
        GooglePlayGames::PlayGamesPlatform::Instance().GetServerAuthCode(),
        [&](std::shared_ptr<LoginResponse> r) { answer = std::move(r); });
    ASSERT_TRUE(RunUntil([&] { return answer != nullptr; }, 600));
    EXPECT_FALSE(answer->HasError()) << answer->ErrorMessage();
    EXPECT_FALSE(Players()[0]["GoogleId"].is_null());

    // Cleared so that the next wait cannot end on the answer of the first call.
    answer.reset();
    controller.LinkGooglePlayAccount(
        "not-a-code", [&](std::shared_ptr<LoginResponse> r) { answer = std::move(r); });
    ASSERT_TRUE(RunUntil([&] { return answer != nullptr; }, 600));
    EXPECT_TRUE(answer->HasError());
}

TEST_F(PlayfabControllerTest, EmptyCallbackStillSetsTheFlagAndAppleDoesNothing) {
    // With no callback to wait for, the flag is the sign that the login finished.
    controller.LoginWithCustomID({});
    EXPECT_TRUE(RunUntil([&] { return controller.IsLoggedIn(); }, 600));
    bool called = false;
    controller.LinkAppleAccount({1, 2, 3}, [&](std::shared_ptr<LoginResponse>) { called = true; });
    // That something does not happen cannot be waited for, so a fixed number of frames gives a
    // wrong call time to show.
    RunFrames(30);
    EXPECT_FALSE(called);
}

} // namespace
