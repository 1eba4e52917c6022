/*
 * These tests follow the network manager from sign-in to the login event it publishes. With
 * autologin on, it signs in to Google, logs in to PlayFab, sets the display name and links the
 * device identifier, and the event comes after the link attempt. The fixture listens for that
 * event and keeps every response, so tests wait for the first and then check that no second one
 * follows. Errors in signing in or logging in become error events, while errors in naming or
 * linking are logged and the login still counts.
 */
#include "backend/NetworkManager.hpp"

#include "backend/NetworkEvents.hpp"
#include "engine/GameObject.hpp"
#include "engine/Social.hpp"
#include "framework/core/DataEvent.hpp"
#include "support/ShellBackendTest.hpp"

namespace {

using namespace Kavrik::Backend;
using Outcome = GooglePlayGames::SignInSettings::Outcome;
using Vantrel::DataEvent::DataEvent;

class NetworkManagerTest : public backend_test::ShellBackendTest {
public:
    void OnLogin(NetworkEvents::LoginEvent event) { events.push_back(event.Response()); }

protected:
    NetworkManagerTest() {
        // Registration hands the event channel a pointer to this fixture. The destructor has to
        // unregister the same object and method, or later events would reach a destroyed listener.
        DataEvent::Register<NetworkEvents::LoginEvent>(this, &NetworkManagerTest::OnLogin);
    }
    ~NetworkManagerTest() override {
        DataEvent::Unregister<NetworkEvents::LoginEvent>(this, &NetworkManagerTest::OnLogin);
    }

    NetworkManager* AddManager(bool autologin = true) {
        auto* manager = scene.CreateGameObject("NetworkManager")->AddComponent<NetworkManager>();
        // Set before any frame has run, which is early enough: with false the manager makes no
        // request by itself.
        manager->autologin = autologin;
        return manager;
    }

    // Returns once at least this many events have arrived, within 600 frames. Tests that need an
    // exact number run some more frames and then compare the size.
    bool WaitForEvents(std::size_t count) {
        return RunUntil([&] { return events.size() >= count; }, 600);
    }

    engine::Scene scene = MakeScene();
    std::vector<std::shared_ptr<LoginResponse>> events;
};

TEST_F(NetworkManagerTest, GoogleFlowSignsInNamesLinksAndThenPublishes) {
    AddManager();
    ASSERT_TRUE(WaitForEvents(1));
    RunFrames(5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0]->HasError()) << events[0]->ErrorMessage();
    const auto players = Players();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(events[0]->UserID(), players[0]["PlayFabId"]);
    EXPECT_EQ(players[0]["DisplayName"], engine::Social::LocalUser().UserName());
    EXPECT_EQ(players[0]["CustomIds"], nlohmann::json::array({DEVICE_ID}))
        << "the event comes after the device identifier was linked";
    EXPECT_EQ(CountLog("Title Name Updated!"), 1);
}

TEST_F(NetworkManagerTest, SignInFailuresPublishOneErrorEventWithThePlatformMessage) {
    struct Case {
        Outcome outcome;
        std::string message;
    };
    for (const Case& c :
         {Case{Outcome::Cancel, GooglePlayGames::PlayGamesPlatform::CANCELLED_MESSAGE},
          Case{Outcome::Fail, "Conta Google indisponível"}}) {
        // The outcome has to be set before the manager is created or called, because with
        // autologin the sign-in begins without a further call.
        SignInWith(c.outcome, c.message);
        events.clear();
        // The first case creates the manager and lets autologin sign in. The second calls the
        // existing one again, since an additional manager would remove itself.
        if (NetworkManager::Instance) {
            NetworkManager::Instance->GooglePlayLogin();
        } else {
            AddManager();
        }
        ASSERT_TRUE(WaitForEvents(1));
        RunFrames(5);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0]->HasError());
        EXPECT_EQ(events[0]->ErrorCode(), BackendErrors::Network);
        EXPECT_EQ(events[0]->ErrorMessage(), c.message);
        EXPECT_GE(CountLog(c.message), 1) << "logged at error level";
    }
    // The sign-in ended before PlayFab was asked to log anyone in, so the backend has created no
    // player.
    EXPECT_TRUE(Players().empty());
}

TEST_F(NetworkManagerTest, PlayFabLoginErrorIsPublished) {
    Fail("LoginWithGoogleAccount", "InvalidGoogleToken", "Código do Google inválido");
    AddManager();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_TRUE(events[0]->HasError());
    EXPECT_EQ(events[0]->ErrorMessage(), "Código do Google inválido");
}

TEST_F(NetworkManagerTest, LinkErrorIsLoggedAndTheLoginStillPublished) {
    // The login itself has already succeeded when the link fails, so the event carries no error
    // and the message appears once in the log.
    Fail("LinkCustomID", "LinkedIdentifierAlreadyClaimed", "Identificador já vinculado");
    AddManager();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_FALSE(events[0]->HasError());
    EXPECT_EQ(CountLog("Identificador já vinculado"), 1);
}

TEST_F(NetworkManagerTest, DisplayNameFailureIsOnlyLogged) {
    Fail("UpdateUserTitleDisplayName", "NameNotAvailable", "Nome em uso");
    AddManager();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_FALSE(events[0]->HasError());
    for (const auto& line : LogLines()) {
        if (line.text.find("Nome em uso") != std::string::npos) {
            // The message may appear only at info level, as a name that is already taken does not
            // make the login a failure.
            EXPECT_EQ(line.level, engine::LogLevel::Info);
        }
    }
}

TEST_F(NetworkManagerTest, SecondManagerRemovesItselfAndTheFirstSurvivesSceneChanges) {
    NetworkManager* first = AddManager(false);
    // Held as a reference and not as a plain pointer, because it turns false once the object is
    // destroyed and can still be tested then.
    engine::Ref<NetworkManager> second = AddManager(false);
    EXPECT_EQ(NetworkManager::Instance.Get(), first);
    // The duplicate disappears when a frame runs; the shared instance already points to the first
    // manager before that.
    RunFrames(1);
    EXPECT_FALSE(second) << "the duplicate's object is destroyed";
    EXPECT_EQ(first->GetGameObject()->GetScene().GetName(), "DontDestroyOnLoad");
}

TEST_F(NetworkManagerTest, WithoutAutologinNothingIsRequested) {
    AddManager(false);
    RunFrames(30);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Players().empty());
}

TEST_F(NetworkManagerTest, AlreadyAuthenticatedMeansNoRequestAndNoEvent) {
    NetworkManager* manager = AddManager();
    ASSERT_TRUE(WaitForEvents(1));
    // The first login left the user authenticated, so this call ends without a request and the
    // event count stays at 1.
    manager->GooglePlayLogin();
    RunFrames(30);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(NetworkManagerTest, AnonymousLoginPublishesItsOutcome) {
    // Autologin is off, so the only login that can publish an event is the anonymous one called
    // here.
    NetworkManager* manager = AddManager(false);
    manager->CustomIdLogin();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_FALSE(events[0]->HasError());
    EXPECT_EQ(Players()[0]["CustomIds"][0], DEVICE_ID);
}

TEST_F(NetworkManagerTest, AnonymousLoginWithTheBackendUnreachableIsOneErrorEvent) {
    NetworkManager* manager = AddManager(false);
    // The backend stops before the login is requested, so the request gets no answer at all,
    // unlike the faults above, where the service replies with an error.
    Backend().Stop();
    manager->CustomIdLogin();
    ASSERT_TRUE(WaitForEvents(1));
    RunFrames(5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0]->HasError());
    // Only the presence of a message is checked, since its wording comes from the failed
    // connection and not from the service.
    EXPECT_FALSE(events[0]->ErrorMessage().empty());
}

} // namespace
