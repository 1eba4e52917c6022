/*
 * Checks what a FirebaseInit component switches on, depending on how the dependency check set up
 * through FirebaseSettings turns out. A test sets the answer first, then adds the component to a
 * scene and runs frames, since the outcome shows only in later ones. A good answer turns on
 * analytics, crash reports and messaging, and from then on tokens and messages are logged; a bad
 * or failed one leaves a single error line. The services are static, so the tests read their flags
 * and listener counts directly and find the rest in the captured log.
 */
#include "startup/FirebaseInit.hpp"

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "platform/firebase/Crashlytics.hpp"
#include "platform/firebase/FirebaseAnalytics.hpp"
#include "platform/firebase/FirebaseMessaging.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "support/EngineTest.hpp"

#include <filesystem>

namespace {

using Firebase::DependencyStatus;
using Firebase::FirebaseSettings;
using Firebase::Analytics::FirebaseAnalytics;
using Firebase::Crashlytics::Crashlytics;
using Firebase::Messaging::FirebaseMessage;
using Firebase::Messaging::FirebaseMessaging;

// Only the sender is filled in, because the log lines looked for below show nothing else of a
// message.
FirebaseMessage MessageFrom(std::string from) {
    FirebaseMessage message;
    message.From = std::move(from);
    return message;
}

class FirebaseInitTest : public testing_support::EngineTest {
protected:
    FirebaseInitTest() { FirebaseSettings::DataFolder = DataDir(); }

    engine::GameObject* AddFirebaseInit() {
        auto* object = MakeScene().CreateGameObject("Firebase");
        object->AddComponent<FirebaseInit>();
        return object;
    }

    // Needs a test that has added no listener of its own and had no exception collected, as it
    // expects zero listeners and no reports path.
    void ExpectNothingSwitchedOn() {
        EXPECT_FALSE(FirebaseAnalytics::IsAnalyticsCollectionEnabled());
        EXPECT_FALSE(Crashlytics::IsCrashlyticsCollectionEnabled());
        EXPECT_FALSE(FirebaseMessaging::IsTokenRegistrationOnInitEnabled());
        EXPECT_FALSE(FirebaseMessaging::IsPermissionRequested());
        EXPECT_EQ(FirebaseMessaging::TokenReceived.ListenerCount(), 0u);
        EXPECT_EQ(FirebaseMessaging::MessageReceived.ListenerCount(), 0u);

        // Flags that read false are not enough, so a message and an exception are pushed through,
        // and frames run to let a trace of them show.
        FirebaseMessaging::InjectMessage(MessageFrom("/topics/all"));
        Crashlytics::LogException(std::runtime_error("not collected"));
        RunFrames(5);
        EXPECT_EQ(CountLog("Firebase initialized!"), 0);
        EXPECT_EQ(CountLog("Token Received: "), 0);
        EXPECT_EQ(CountLog("Notification Received: "), 0);
        EXPECT_FALSE(std::filesystem::exists(Crashlytics::ReportsPath()));
    }

    // Matches a whole line, while CountLog also finds a part of one. Gives the first match, or -1
    // when there is none, so a line expected later than another fails the comparison if it is
    // missing.
    int IndexOf(const std::string& text) const {
        for (std::size_t i = 0; i < LogLines().size(); ++i) {
            if (LogLines()[i].text == text) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

TEST_F(FirebaseInitTest, AvailableServicesAreSwitchedOnAndTokensAndMessagesLogged) {
    std::string token;
    // Added before the component, so that the token is caught however early it arrives.
    FirebaseMessaging::TokenReceived.AddListener(
        [&](const void*, const Firebase::Messaging::TokenReceivedEventArgs& e) {
            token = e.Token;
        });
    AddFirebaseInit();
    ASSERT_TRUE(RunUntil([&] { return CountLog("Firebase initialized!") == 1; }, 10));
    EXPECT_TRUE(FirebaseAnalytics::IsAnalyticsCollectionEnabled());
    EXPECT_TRUE(Crashlytics::IsCrashlyticsCollectionEnabled());
    EXPECT_TRUE(FirebaseMessaging::IsTokenRegistrationOnInitEnabled());
    EXPECT_TRUE(FirebaseMessaging::IsPermissionRequested());

    ASSERT_TRUE(RunUntil([&] { return !token.empty(); }, 10));
    EXPECT_GT(IndexOf("Token Received: " + token), IndexOf("Firebase initialized!"));

    // Two different senders, so that the order of their lines can be told apart as well as their
    // number.
    FirebaseMessaging::InjectMessage(MessageFrom("/topics/promo"));
    FirebaseMessaging::InjectMessage(MessageFrom("123456"));
    RunFrames(5);
    EXPECT_EQ(CountLog("Notification Received: "), 2);
    EXPECT_LT(IndexOf("Notification Received: /topics/promo"),
              IndexOf("Notification Received: 123456"));
    // Still one of each after the extra frames: neither the set-up nor the token is logged again.
    EXPECT_EQ(CountLog("Firebase initialized!"), 1);
    EXPECT_EQ(CountLog("Token Received: "), 1);
    EXPECT_EQ(CountErrors(), 0);

    Crashlytics::LogException(std::runtime_error("collected now"));
    EXPECT_TRUE(std::filesystem::exists(Crashlytics::ReportsPath()));
}

TEST_F(FirebaseInitTest, DeviceWithoutTheServicesLogsTheStatusAndSwitchesNothingOn) {
    const std::vector<std::pair<DependencyStatus, std::string>> cases = {
        {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
        {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
        {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
        {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
        {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
        {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
        {DependencyStatus::UnavailableOther, "UnavailableOther"},
    };
    // The components of earlier rounds stay in their scenes, so errors are counted from the start
    // of each round, and exactly one more may appear.
    for (const auto& [status, name] : cases) {
        FirebaseSettings::DependencyCheckAnswer = status;
        const int errorsBefore = CountErrors();
        AddFirebaseInit();
        RunFrames(3);
        EXPECT_EQ(CountErrors(), errorsBefore + 1) << name;
        const int line = IndexOf("Could not resolve all Firebase dependencies: " + name);
        // Stops here on -1, which the next line would otherwise use as an index.
        ASSERT_GE(line, 0) << name;
        EXPECT_EQ(LogLines()[line].level, engine::LogLevel::Error);
    }
    ExpectNothingSwitchedOn();
}

TEST_F(FirebaseInitTest, CheckThatFailsOutrightSwitchesNothingOnAndCostsOneErrorLine) {
    FirebaseSettings::DependencyCheckFails = true;
    AddFirebaseInit();
    RunFrames(3);
    EXPECT_EQ(CountErrors(), 1);
    EXPECT_EQ(CountLog(FirebaseSettings::DependencyCheckFailMessage), 1);
    ExpectNothingSwitchedOn();
    // Counted again because the helper ran five more frames with a message and an exception, none
    // of which may add an error.
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(FirebaseInitTest, TokensAndMessagesAreLoggedAfterItsSceneIsUnloaded) {
    // The component lives on the first scene, which is gone long before the run ends.
    MakeScene("Menu");
    engine::Scene splash = MakeScene("Splash");
    splash.CreateGameObject("FirebaseInit")->AddComponent<FirebaseInit>();
    // One frame lets the component start its check, so that the unload posted next queues behind
    // the answer and not ahead of it.
    RunFrames(1);
    // Runs right after the check's answer, in the same frame, before the token is due.
    Runtime().PostToMainThread([] { engine::SceneManager::UnloadSceneAsync("Splash"); });
    ASSERT_TRUE(
        RunUntil([] { return !engine::SceneManager::GetSceneByName("Splash").IsLoaded(); }, 10));
    ASSERT_EQ(CountLog("Firebase initialized!"), 1);

    // The component is gone by now, so the handlers that log the token and this message must work
    // without it.
    FirebaseMessaging::InjectMessage(MessageFrom("/topics/promo"));
    RunFrames(5);
    EXPECT_EQ(CountLog("Token Received: "), 1);
    EXPECT_EQ(CountLog("Notification Received: /topics/promo"), 1);
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
