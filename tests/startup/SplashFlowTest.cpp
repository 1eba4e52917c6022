// The start-up from "Splash" to the kit's "game", frame by frame on the simulated clock, against
// the local backend over verified HTTPS.
#include "app/scenes/Scenes.hpp"
#include "backend/InternetConnection.hpp"
#include "backend/NetworkManager.hpp"
#include "backend/UserData.hpp"
#include "engine/Application.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "support/Dialogs.hpp"
#include "support/ShellBackendTest.hpp"
#include "support/TestHttpServer.hpp"

#include <cctype>
#include <fmt/format.h>
#include <fstream>
#include <set>

namespace {

using Outcome = GooglePlayGames::SignInSettings::Outcome;
using Project::Shared::Scripts::UserData;
using Project::Shared::Scripts::Structs::UserStruct;
using testing_support::FindOpenDialog;
using testing_support::TapDialogButton;

// Long enough for the intro (3 s), the probe and the backend round trips.
constexpr int START_UP_FRAMES = 1200;

// Fixture for whole start-ups: a test sets the stored data, the backend and the sign-in outcome
// first, then calls Launch and waits for a dialog or a scene. Preferences, scene registrations and
// the probe address are global state, which the code under test reads for itself.
class SplashFlowTest : public backend_test::ShellBackendTest {
protected:
    SplashFlowTest() {
        // Preferences go into the test's data folder. As this is the constructor, the store is
        // open before SetUp and before the test body writes its first key.
        engine::PlayerPrefs::Open(DataDir() / "prefs.sqlite");
        Firebase::FirebaseSettings::DataFolder = DataDir();
        app::RegisterScenes();
    }
    // The base class tears down while the preferences are still open; the store is closed last.
    void TearDown() override {
        ShellBackendTest::TearDown();
        engine::PlayerPrefs::Close();
    }

    // Only asks for the scene. Nothing has loaded when this returns, so callers have to run frames
    // afterwards.
    void Launch() { engine::SceneManager::LoadSceneAsync("Splash", engine::LoadSceneMode::Single); }

    static bool Loaded(const char* name) {
        return engine::SceneManager::GetSceneByName(name).IsLoaded();
    }

    // Compares the title alone. "Erro!" is used by both the two-button sign-in dialog and the
    // one-button synchronisation dialog, so a test that must tell them apart also looks at the
    // scene.
    bool WaitForDialog(const std::string& title) {
        return RunUntil(
            [&] {
                auto dialog = FindOpenDialog();
                return dialog && dialog->title == title;
            },
            START_UP_FRAMES);
    }

    // The probe of an address where nothing listens.
    void GoOffline() {
        // Starting a server yields a usable local address. The server ends with this function,
        // which leaves the address without a listener.
        testing_support::TestHttpServer gone;
        gone.Start();
        Utility::InternetConnection::ProbeAddress = gone.Url("/");
    }

    // Each line of the file is one report. If the file doesn't exist the first read fails and the
    // count is 0.
    int CrashReports() {
        std::ifstream in(DataDir() / "crash-reports.jsonl");
        int lines = 0;
        for (std::string line; std::getline(in, line);) {
            ++lines;
        }
        return lines;
    }

    // Searches every loaded scene and clicks the first interactable button with this label. It
    // returns false while there is none, so it can serve as a RunUntil condition that keeps trying
    // until the button appears and stops once a click succeeds.
    static bool TapButton(const std::string& label) {
        for (const auto& scene : engine::SceneManager::GetScenes()) {
            for (auto* root : scene.GetRootGameObjects()) {
                for (auto* button : root->GetComponentsInChildren<engine::Button>()) {
                    auto* text = button->GetGameObject()->GetComponentInChildren<engine::Text>();
                    if (text && text->GetText() == label && button->IsInteractable()) {
                        return button->Click();
                    }
                }
            }
        }
        return false;
    }

    // Reads a balance of the first player straight from the backend's records, not from the local
    // copy. A player must exist already. The name hides the base class's Backend(), which derived
    // fixtures reach by qualifying it.
    int Backend(const char* code) { return Players()[0]["VirtualCurrency"][code].get<int>(); }
};

TEST_F(SplashFlowTest, LaunchPlaysTheIntroSignsInAndReachesTheGame) {
    Launch();
    ASSERT_TRUE(RunUntil([] { return Loaded("Vinheta"); }, 10));
    ASSERT_TRUE(RunUntil([] { return Loaded("main"); }, START_UP_FRAMES));
    EXPECT_GE(Runtime().RealtimeSinceStartup(), 3.0) << "the intro plays to its end first";
    EXPECT_FALSE(Loaded("Splash"));
    EXPECT_FALSE(Loaded("Vinheta"));
    EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::NEVER_SLEEP);
    EXPECT_TRUE(Kavrik::Backend::NetworkManager::Instance) << "the manager survives the change";
    // Fatal, because the next line reads the first player.
    ASSERT_EQ(Players().size(), 1u);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lifes"), Backend("LF"));
    EXPECT_TRUE(UserData::GetData().AccountInfo.has_value());

    ASSERT_TRUE(RunUntil([] { return TapButton("Jogar"); }, 10));
    // The menu waits before handing over: 1.4 s after the tap the game must still be absent, and
    // it has to follow within the next 60 frames.
    RunSeconds(1.4);
    EXPECT_FALSE(Loaded("game"));
    EXPECT_TRUE(RunUntil([] { return Loaded("game"); }, 60));
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(SplashFlowTest, OfflineLaunchEndsInOpsWhoseButtonQuits) {
    GoOffline();
    Launch();
    ASSERT_TRUE(WaitForDialog("OPS!"));
    const auto dialog = FindOpenDialog();
    EXPECT_EQ(dialog->scene, "GenericModal");
    EXPECT_EQ(dialog->description, "Não foi possível estabelecer uma conexão com a internet. \n "
                                   "Verifique sua conexão e tente novamente.");
    // No player record means that the start stopped at the probe, before any login reached the
    // backend.
    EXPECT_TRUE(Players().empty());
    ASSERT_TRUE(TapDialogButton(dialog->buttons.at(0)));
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(SplashFlowTest, CancelledSignInOffersTheAnonymousEntry) {
    SignInWith(Outcome::Cancel);
    Launch();
    ASSERT_TRUE(WaitForDialog("Erro!"));
    const auto dialog = FindOpenDialog();
    EXPECT_EQ(dialog->scene, "DoubleModal");
    EXPECT_EQ(dialog->description, std::string("Houve um erro ao realizar o login! \n\n ") +
                                       GooglePlayGames::PlayGamesPlatform::CANCELLED_MESSAGE);
    EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Entrar anonimamente", "Fechar"}));
    // A cancelled sign-in is also written to the crash reports, once.
    EXPECT_EQ(CrashReports(), 1);

    ASSERT_TRUE(TapDialogButton("Entrar anonimamente"));
    ASSERT_TRUE(RunUntil([] { return Loaded("main"); }, START_UP_FRAMES));
    EXPECT_EQ(Players().size(), 1u) << "one anonymous login";
    // The anonymous entry logs in with the device's id, so the account it creates carries that id.
    EXPECT_EQ(Players()[0]["CustomIds"][0], DEVICE_ID);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(SplashFlowTest, CloseQuitsAndAnonymousEntryWithoutAConnectionWarns) {
    SignInWith(Outcome::Fail, "Conta indisponível");
    Launch();
    ASSERT_TRUE(WaitForDialog("Erro!"));
    // The connection is cut only now, after the start-up probe has passed. The tap on the
    // anonymous entry therefore has to check the connection again to arrive at "Aviso".
    GoOffline();
    ASSERT_TRUE(TapDialogButton("Entrar anonimamente"));
    ASSERT_TRUE(WaitForDialog("Aviso"));
    EXPECT_FALSE(Loaded("DoubleModal")) << "the two-button dialog closed at once";
    ASSERT_TRUE(TapDialogButton(FindOpenDialog()->buttons.at(0)));
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(SplashFlowTest, LoginEventDuringTheIntroGoesStraightToTheMenu) {
    Launch();
    // The manager comes into being during the first frames, so the test waits for it before
    // logging in by hand while the intro is still playing.
    ASSERT_TRUE(
        RunUntil([] { return static_cast<bool>(Kavrik::Backend::NetworkManager::Instance); }, 10));
    Kavrik::Backend::NetworkManager::Instance->CustomIdLogin();
    ASSERT_TRUE(RunUntil([] { return Loaded("main"); }, START_UP_FRAMES));
    // The clip lasts 3 s, so an earlier arrival shows that the login cut it short instead of
    // waiting for its end.
    EXPECT_LT(Runtime().RealtimeSinceStartup(), 3.0) << "before the clip ended";
    EXPECT_FALSE(Loaded("Vinheta"));
    EXPECT_FALSE(Loaded("Splash"));
}

TEST_F(SplashFlowTest, EveryPendingChangeIsSentBeforeTheInventoryIsRead) {
    UserStruct record;
    record.CoinToSendBalance = -10;
    record.LifeToSendBalance = 2;
    UserData::SaveData(record);
    // Creates the player in advance, so the anonymous login finds these balances. With the pending
    // changes they must become 50 - 10 = 40 coins and 1 + 2 = 3 lives.
    SetBalances(DEVICE_ID, {{"GC", 50}, {"LF", 1}, {"LV", 1}});
    SignInWith(Outcome::Cancel);
    Launch();
    ASSERT_TRUE(WaitForDialog("Erro!"));
    ASSERT_TRUE(TapDialogButton("Entrar anonimamente"));
    ASSERT_TRUE(RunUntil([] { return Loaded("main"); }, START_UP_FRAMES));
    EXPECT_EQ(Backend("GC"), 40);
    EXPECT_EQ(Backend("LF"), 3);
    // The local copy shows the order of the calls: had the inventory been read before the change
    // was sent, this would be 50.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Gems"), 40);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lifes"), 3);
    const UserStruct stored = UserData::GetData();
    // A change that has been sent must leave the record, or the next start would apply it a second
    // time.
    EXPECT_EQ(stored.CoinToSendBalance, 0);
    EXPECT_EQ(stored.LifeToSendBalance, 0);
}

// The previous start saved the change as sent and never saw the answer; the login's balances
// show that it arrived.
TEST_F(SplashFlowTest, AChangeSentBeforeThatArrivedIsNotSentAgain) {
    // The balances come first because they create the player whose PlayFabId the record below
    // needs.
    SetBalances(DEVICE_ID, {{"GC", 60}, {"LF", 2}});
    UserStruct record;
    record.CoinToSendBalance = 10;
    // Describes a change of 10 that takes the balance from 50 to 60. The backend already holds 60,
    // so the change counts as arrived; sending it again would give 70. The lives change has no
    // such mark and is sent as usual, 2 + 1 = 3.
    record.CoinSentChange = UserStruct::SentChange{Players()[0]["PlayFabId"], 10, 50, 60};
    record.LifeToSendBalance = 1;
    UserData::SaveData(record);
    SignInWith(Outcome::Cancel);
    Launch();
    ASSERT_TRUE(WaitForDialog("Erro!"));
    ASSERT_TRUE(TapDialogButton("Entrar anonimamente"));
    ASSERT_TRUE(RunUntil([] { return Loaded("main"); }, START_UP_FRAMES));
    EXPECT_EQ(Backend("GC"), 60);
    EXPECT_EQ(Backend("LF"), 3) << "the lives change was still pending";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Gems"), 60);
    const UserStruct stored = UserData::GetData();
    EXPECT_EQ(stored.CoinToSendBalance, 0);
    EXPECT_EQ(stored.LifeToSendBalance, 0);
    // Once the outcome is settled the marks have to go too, so that a later start doesn't compare
    // new balances with an old change.
    EXPECT_FALSE(stored.CoinSentChange || stored.LifeSentChange);
}

TEST_F(SplashFlowTest, LevelsComeBackFromTheBackendWithThreeStars) {
    SetBalances(DEVICE_ID, {{"LV", 12}});
    SignInWith(Outcome::Cancel);
    Launch();
    ASSERT_TRUE(WaitForDialog("Erro!"));
    ASSERT_TRUE(TapDialogButton("Entrar anonimamente"));
    ASSERT_TRUE(RunUntil([] { return Loaded("main"); }, START_UP_FRAMES));
    // A backend level of 12 means that levels 1 to 11 are finished and 12 is open but unplayed.
    // The finished ones get three stars each, under keys padded to three digits such as
    // "Level.001.StarsCount", and level 12 gets no key.
    for (int level = 1; level <= 11; ++level) {
        EXPECT_EQ(engine::PlayerPrefs::GetInt(fmt::format("Level.{:03}.StarsCount", level)), 3);
    }
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Level.012.StarsCount"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ReachedLevel"), 12);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("OpenLevel"), 12);
    EXPECT_EQ(Backend("LV"), 12) << "no level increase sent";
}

TEST_F(SplashFlowTest, AHigherLocalLevelRaisesTheBackendsAndKeepsTheStars) {
    engine::PlayerPrefs::SetInt("ReachedLevel", 15);
    // A single star on a level below the backend's 12 would become three if the restore overwrote
    // existing results.
    engine::PlayerPrefs::SetInt("Level.003.StarsCount", 1);
    SetBalances(DEVICE_ID, {{"LV", 12}});
    SignInWith(Outcome::Cancel);
    Launch();
    ASSERT_TRUE(WaitForDialog("Erro!"));
    ASSERT_TRUE(TapDialogButton("Entrar anonimamente"));
    ASSERT_TRUE(RunUntil([] { return Loaded("main"); }, START_UP_FRAMES));
    // The raise to 15 may reach the backend after "main" has loaded, so it is awaited for up to 60
    // frames.
    ASSERT_TRUE(RunUntil([&] { return Backend("LV") == 15; }, 60));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level.003.StarsCount"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ReachedLevel"), 15);
}

// Each road to a dialog, with the stand-ins' own messages: a player reads no English word in it.
class DialogLanguageTest : public SplashFlowTest, public testing::WithParamInterface<const char*> {
protected:
    // An address where nothing listens.
    static std::string Nowhere() {
        // The address outlives the server that provided it. It ends in a slash, so a path can be
        // appended directly.
        testing_support::TestHttpServer gone;
        gone.Start();
        return gone.Url("/");
    }
    // Sets the error by name and passes no text of its own, so the dialog must cope with the
    // message that belongs to that error.
    void FailWithItsOwnMessage(const char* operation, const char* error) {
        local_backend::Fault fault;
        fault.error = local_backend::errors::Known(error);
        // Qualified because SplashFlowTest::Backend(const char*) hides the base class's function
        // of the same name.
        ShellBackendTest::Backend().SetFault(operation, fault);
    }
    void Prepare(const std::string& road) {
        if (road == "offline") {
            Utility::InternetConnection::ProbeAddress = Nowhere();
        } else if (road == "sign-in cancelled") {
            SignInWith(Outcome::Cancel);
        } else if (road == "sign-in service unreachable") {
            GooglePlayGames::SignInSettings settings;
            settings.endpoint = Nowhere() + "google/sign-in";
            GooglePlayGames::PlayGamesPlatform::Configure(settings);
        } else if (road == "Google token refused") {
            FailWithItsOwnMessage("LoginWithGoogleAccount", "InvalidGoogleToken");
        } else if (road == "backend unreachable after the probe") {
            // Only the backend's address changes. The probe has its own and still succeeds, so the
            // failure appears at the login.
            PlayFab::PlayFabSettings::BaseAddress = Nowhere();
        } else if (road == "backend unavailable") {
            FailWithItsOwnMessage("GetUserInventory", "ServiceUnavailable");
        } else if (road == "backend failing") {
            FailWithItsOwnMessage("GetPlayerCombinedInfo", "InternalServerError");
        } else {
            // FAIL leaves only this function, which is why the test wraps the call in
            // ASSERT_NO_FATAL_FAILURE.
            FAIL() << "no road " << road;
        }
    }
};

TEST_P(DialogLanguageTest, TheDialogHoldsNoEnglishWord) {
    // Words that no Portuguese sentence holds but nearly every English one does.
    const std::set<std::string> english = {
        "the",    "not",   "failed", "could",   "cannot",      "by",      "was",
        "is",     "an",    "of",     "to",      "with",        "error",   "invalid",
        "player", "has",   "does",   "answer",  "answered",    "backend", "sign",
        "reach",  "found", "server", "request", "unavailable", "internal"};
    ASSERT_NO_FATAL_FAILURE(Prepare(GetParam()));
    Launch();
    // Takes whichever dialog opens first, since the roads lead to different titles.
    ASSERT_TRUE(RunUntil([] { return FindOpenDialog().has_value(); }, START_UP_FRAMES));
    const auto dialog = FindOpenDialog();
    std::string shown = dialog->title + " " + dialog->description;
    for (const std::string& label : dialog->buttons) {
        shown += " " + label;
    }
    std::string word;
    // Collects letters in lower case and looks the word up at the first other character. The added
    // space makes sure that the last word is checked too. In the "C" locale the bytes of accented
    // letters are not letters, so "Não" is checked as "n" and "o".
    for (const char c : shown + " ") {
        // The cast is needed because those bytes can be negative as char, which isalpha does not
        // accept.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            EXPECT_FALSE(english.contains(word)) << "\"" << word << "\" in: " << shown;
            word.clear();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachRoad, DialogLanguageTest,
                         testing::Values("offline", "sign-in cancelled",
                                         "sign-in service unreachable", "Google token refused",
                                         "backend unreachable after the probe",
                                         "backend unavailable", "backend failing"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "sign-in cancelled" becomes "sign_in_cancelled". The results must
                             // also stay distinct.
                             std::string name;
                             for (const char c : std::string(info.param)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// A backend error at any synchronisation call: "Erro!" with the service's message, "main" not
// loaded, and the pending change still stored.
class SplashSyncFaultTest : public SplashFlowTest,
                            public testing::WithParamInterface<const char*> {};

TEST_P(SplashSyncFaultTest, StopsWithTheServicesMessage) {
    const std::string operation = GetParam();
    UserStruct record;
    // The sign decides which currency call is made. A pending -3 leads to the subtraction; the
    // other cases use 5, which is added.
    record.CoinToSendBalance = operation == "SubtractUserVirtualCurrency" ? -3 : 5;
    UserData::SaveData(record);
    SetBalances(DEVICE_ID, {{"GC", 10}});
    Fail(operation, "ServiceUnavailable", "Serviço indisponível agora");
    SignInWith(Outcome::Cancel);
    Launch();
    ASSERT_TRUE(WaitForDialog("Erro!"));
    ASSERT_TRUE(TapDialogButton("Entrar anonimamente"));
    // Waiting for the title would succeed at once if the sign-in dialog were still open, as it is
    // called "Erro!" too. The scene name tells the two apart.
    ASSERT_TRUE(RunUntil(
        [] {
            auto dialog = FindOpenDialog();
            return dialog && dialog->scene == "GenericModal";
        },
        START_UP_FRAMES));
    EXPECT_EQ(FindOpenDialog()->title, "Erro!");
    EXPECT_EQ(FindOpenDialog()->description, "Serviço indisponível agora");
    // Gives a start that wrongly carried on time to load "main" before its absence is checked.
    RunFrames(30);
    EXPECT_FALSE(Loaded("main"));
    // The two currency operations contain this text and the two reads don't. If the sending fails,
    // the stored 5 or -3 has to remain for the next start. If a read fails, the change has already
    // gone through and the record must hold 0.
    const bool currencyFailed = operation.find("VirtualCurrency") != std::string::npos;
    EXPECT_EQ(UserData::GetData().CoinToSendBalance, currencyFailed ? record.CoinToSendBalance : 0);
    ASSERT_TRUE(TapDialogButton(FindOpenDialog()->buttons.at(0)));
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// A name here is both the operation that fails and the source of the expected values, so an added
// operation must also fit the sign chosen for the pending change and the "VirtualCurrency" test.
INSTANTIATE_TEST_SUITE_P(EachCall, SplashSyncFaultTest,
                         testing::Values("AddUserVirtualCurrency", "SubtractUserVirtualCurrency",
                                         "GetPlayerCombinedInfo", "GetUserInventory"));

} // namespace
