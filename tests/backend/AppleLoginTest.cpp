/*
 * These tests drive the Apple login helper and its button against a real preference file, a crash
 * report file and the login event. A test publishes a login response through the shared event
 * channel, and the button, while enabled, reacts by changing the stored entry and, depending on
 * the outcome, its visibility, the crash reports and the error dialog. The checks then read each
 * of those places back. Entries are read after closing and reopening the store, so a value that
 * was set but not flushed would fail. The button needs one frame after creation before events are
 * published to it.
 */
#include "app/scenes/Scenes.hpp"
#include "backend/AppleLoginHelper.hpp"
#include "backend/LoginResponse.hpp"
#include "backend/LoginWithAppleButton.hpp"
#include "backend/NetworkEvents.hpp"
#include "engine/Button.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "framework/core/DataEvent.hpp"
#include "platform/firebase/Crashlytics.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "support/Dialogs.hpp"
#include "support/EngineTest.hpp"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using engine::PlayerPrefs;
using Firebase::Crashlytics::Crashlytics;
using Kavrik::Backend::BackendErrors;
using Kavrik::Backend::LoginResponse;
using Kavrik::Backend::NetworkEvents;
using testing_support::FindOpenDialog;

constexpr const char* KEY = "CanLoginWithApple";

// What the persistent store holds under the key before a case runs; nullopt: nothing.
using Stored = std::optional<PlayerPrefs::Value>;

// The key is deleted first, so nothing from an earlier case remains, and nullopt leaves it absent.
// The value is then written under its own type, which lets a case store the text "1" where the
// helper expects a number.
void Store(const Stored& value) {
    PlayerPrefs::DeleteKey(KEY);
    if (!value) {
        return;
    }
    if (const int* number = std::get_if<int>(&*value)) {
        PlayerPrefs::SetInt(KEY, *number);
    } else if (const auto* text = std::get_if<std::string>(&*value)) {
        PlayerPrefs::SetString(KEY, *text);
    }
}

// Success and failure travel as the same event; the constructor chosen for the response decides
// which it is. A single identifier makes a success, while an error code with a message makes a
// failure.
void PublishLogin(std::shared_ptr<LoginResponse> response) {
    Vantrel::DataEvent::DataEvent::Notify(NetworkEvents::LoginEvent(std::move(response)));
}

void PublishSuccess() {
    PublishLogin(std::make_shared<LoginResponse>("0123456789ABCDEF"));
}

void PublishError(const std::string& message) {
    PublishLogin(std::make_shared<LoginResponse>(BackendErrors::Network, message));
}

class AppleLoginTest : public testing_support::EngineTest {
protected:
    // The store and the platform data folder both lie in this test's data directory. Crash
    // collection is switched on because the failure test reads the report file, and the modal
    // scene is registered by name so that the error dialog can be loaded.
    AppleLoginTest() {
        PlayerPrefs::Open(PrefsFile());
        Firebase::FirebaseSettings::DataFolder = DataDir();
        Crashlytics::SetCrashlyticsCollectionEnabled(true);
        engine::SceneManager::RegisterScene("GenericModal", app::BuildGenericModal);
    }
    void TearDown() override {
        // The base class tears down first, so the store is still open while that happens.
        EngineTest::TearDown();
        PlayerPrefs::Close();
    }

    std::filesystem::path PrefsFile() const { return DataDir() / "prefs.sqlite"; }

    // The entry as a fresh launch would read it: only what was flushed survives the reopen.
    std::optional<int> EntryAfterRelaunch() {
        PlayerPrefs::Close();
        PlayerPrefs::Open(PrefsFile());
        if (!PlayerPrefs::HasKey(KEY)) {
            return std::nullopt;
        }
        // The default of -1 keeps an entry of another type apart from a stored 0 or 1, and the
        // check above already separates a missing key.
        return PlayerPrefs::GetInt(KEY, -1);
    }

    // The button as the menu holds it: a canvas group on its object, a tappable child.
    LoginWithAppleButton* AddButton() {
        engine::GameObject* object = scene.CreateUiObject("LoginWithApple");
        // The group and the tappable child are in place before the login component is added, so it
        // finds the complete object from the start.
        group = object->AddComponent<engine::CanvasGroup>();
        tap = scene.CreateUiObject("Tap", object->GetTransform())->AddComponent<engine::Button>();
        return object->AddComponent<LoginWithAppleButton>();
    }

    void ExpectShown() const {
        EXPECT_EQ(group->Alpha, 1);
        EXPECT_TRUE(group->Interactable);
        EXPECT_TRUE(group->BlocksRaycasts);
        EXPECT_TRUE(tap->IsInteractable());
    }

    void ExpectHidden() const {
        EXPECT_EQ(group->Alpha, 0);
        EXPECT_FALSE(group->Interactable);
        EXPECT_FALSE(group->BlocksRaycasts);
        EXPECT_FALSE(tap->IsInteractable()) << "a hidden button must not take taps";
    }

    // Each line of the file is parsed as one JSON document. If the file does not exist the loop
    // ends at once and the result is empty, which is how the tests show that nothing was reported.
    std::vector<nlohmann::json> CrashReports() const {
        std::vector<nlohmann::json> reports;
        std::ifstream file(Crashlytics::ReportsPath());
        for (std::string line; std::getline(file, line);) {
            reports.push_back(nlohmann::json::parse(line));
        }
        return reports;
    }

    engine::Scene scene = MakeScene("main");
    engine::Ref<engine::CanvasGroup> group;
    engine::Ref<engine::Button> tap;
};

TEST_F(AppleLoginTest, CanLoginAtSplashReadsTheStoredEntry) {
    struct Case {
        Stored stored;
        bool expected;
    };
    // Any number other than 0 permits the login, so 2 and -1 count as true just like 1.
    const std::vector<Case> cases = {
        {std::nullopt, false},
        {PlayerPrefs::Value(0), false},
        {PlayerPrefs::Value(1), true},
        {PlayerPrefs::Value(2), true},
        {PlayerPrefs::Value(-1), true},
        // Another type reads as the default, 0.
        {PlayerPrefs::Value(std::string("1")), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Store(cases[i].stored);
        EXPECT_EQ(AppleLoginHelper::CanLoginAtSplash(), cases[i].expected) << "case " << i;
    }
}

TEST_F(AppleLoginTest, ShowLoginButtonIsFalseWhateverIsStored) {
    for (const Stored& stored : {Stored{}, Stored{0}, Stored{1}, Stored{2}}) {
        Store(stored);
        EXPECT_FALSE(AppleLoginHelper::ShowLoginButton());
    }
    // The entry is also set through the helper itself, to show that its own way of writing does
    // not change the answer either.
    AppleLoginHelper::SetCanLoginAtSplash(true);
    EXPECT_FALSE(AppleLoginHelper::ShowLoginButton());
}

TEST_F(AppleLoginTest, SuccessfulLoginOffersAppleAtTheSplashAndHidesTheButton) {
    AddButton();
    RunFrames(1);
    ExpectShown();

    PublishSuccess();
    ExpectHidden();
    EXPECT_FALSE(tap->Click());
    EXPECT_EQ(EntryAfterRelaunch(), 1) << "flushed at once";
    EXPECT_TRUE(AppleLoginHelper::CanLoginAtSplash());
    // A dialog needs frames to open, so a few must pass before its absence means anything.
    RunFrames(5);
    EXPECT_FALSE(FindOpenDialog());
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(AppleLoginTest, FailedLoginWithdrawsTheOfferReportsItAndTellsThePlayer) {
    // Quotes, braces, a percent sign and an accented letter must pass unchanged through the JSON
    // report and the dialog text, neither escaped twice nor taken for format placeholders.
    const std::string message = "Conta Apple indisponível: \"token\" {0} %s";
    // Starting from a permitted login makes the later 0 a real change from 1.
    AppleLoginHelper::SetCanLoginAtSplash(true);
    AddButton();
    RunFrames(1);

    PublishError(message);
    EXPECT_EQ(EntryAfterRelaunch(), 0) << "flushed at once";
    EXPECT_FALSE(AppleLoginHelper::CanLoginAtSplash());

    const auto reports = CrashReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["type"], "non-fatal");
    EXPECT_EQ(reports[0]["message"], message);

    ASSERT_TRUE(RunUntil([] { return FindOpenDialog().has_value(); }, 10));
    const auto dialog = FindOpenDialog();
    EXPECT_EQ(dialog->scene, "GenericModal");
    EXPECT_EQ(dialog->title, "Erro!");
    EXPECT_EQ(dialog->description, "Houve um erro ao realizar o login! \n\n " + message);
    ExpectShown();
}

TEST_F(AppleLoginTest, ErrorAfterASuccessKeepsTheButtonHiddenAndWithdrawsTheOffer) {
    AddButton();
    RunFrames(1);
    // Both events arrive without a frame in between: the success writes 1 and hides the button,
    // then the error writes 0 but does not bring the button back.
    PublishSuccess();
    PublishError("Sessão expirada");
    ExpectHidden();
    EXPECT_EQ(EntryAfterRelaunch(), 0);
}

TEST_F(AppleLoginTest, DisabledOrDestroyedButtonNoLongerListens) {
    LoginWithAppleButton* button = AddButton();
    RunFrames(1);
    button->SetEnabled(false);
    PublishSuccess();
    ExpectShown();
    EXPECT_EQ(EntryAfterRelaunch(), std::nullopt);

    // Listening is switched on again before the object is destroyed. Otherwise the second half
    // would pass merely because the button was still disabled.
    button->SetEnabled(true);
    engine::Object::Destroy(button->GetGameObject());
    // This frame lets the destruction complete before the next event is published.
    RunFrames(1);
    PublishError("depois de destruído");
    EXPECT_EQ(EntryAfterRelaunch(), std::nullopt);
    EXPECT_TRUE(CrashReports().empty());
}

} // namespace
