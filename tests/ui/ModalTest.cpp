/*
 * Exercises the one-button and two-button dialogs from request to tap. A test fills a ModalStruct,
 * hands it to a controller's ShowModal or ShowError, runs a frame, and then reads and taps the
 * dialog through FindOpenDialog and TapDialogButton. The shown record can be read back from
 * DataController, which exposes fields the dialog does not display. Tapping the one-button dialog
 * requests a quit and leaves it open, whereas tapping the two-button one closes it without
 * quitting. A closed dialog drops out of lookup by name at once, but the tests run another frame
 * before they count scenes.
 */
#include "app/scenes/Scenes.hpp"
#include "engine/Application.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/core/BaseController.hpp"
#include "framework/core/DataController.hpp"
#include "platform/playfab/PlayFabError.hpp"
#include "support/Dialogs.hpp"
#include "support/EngineTest.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/ModalStruct.hpp"
#include "ui/UIDoubleModal.hpp"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing_support::FindOpenDialog;
using testing_support::TapDialogButton;

namespace {

class ModalTest : public testing_support::EngineTest {
protected:
    // Both dialog scenes are registered by name because the controllers open them as scenes.
    // "Below" is the scene the dialogs must leave in place, so a scene count of 1 means no dialog
    // and 2 means exactly one.
    ModalTest() {
        engine::SceneManager::RegisterScene("GenericModal", app::BuildGenericModal);
        engine::SceneManager::RegisterScene("DoubleModal", app::BuildDoubleModal);
        MakeScene("Below");
    }

    // Called on "Below" to show that a dialog was added and did not replace it, and called inside
    // button actions to sample whether the dialog is still up at that moment.
    static bool IsOpen(std::string_view scene) {
        return engine::SceneManager::GetSceneByName(scene).IsLoaded();
    }
    // A dialog being closed is no longer found by name.
    static bool IsListed(std::string_view scene) {
        return engine::SceneManager::GetSceneByName(scene).IsValid();
    }
    static bool QuitRequested() { return engine::Application::IsQuitRequested(); }
    // Reads the record back from DataController, so a test can check what has no visible
    // counterpart, such as ErrorCode or an action that must be empty.
    static ModalStruct Stored() { return Vantrel::DataController::Get<ModalStruct>(); }

    // Leaves both actions and both labels unset, so a test that adds nothing to the result
    // exercises the defaults.
    static ModalStruct Record(std::string title, std::string description) {
        ModalStruct record;
        record.Title = std::move(title);
        record.Description = std::move(description);
        return record;
    }

    static PlayFab::PlayFabError Error(int code, std::string message) {
        PlayFab::PlayFabError error;
        error.ErrorCode = code;
        error.ErrorMessage = std::move(message);
        return error;
    }
};

// ---- One-button dialog --------------------------------------------------------------------

TEST_F(ModalTest, OneButtonDialogShowsTheTextsOverTheSceneAndIgnoresCancelAndLabels) {
    // Must stay 0: this dialog offers only one button, so a cancel action in the record has
    // nothing that could trigger it.
    int cancels = 0;
    ModalStruct record = Record("Atenção", "Algo deu errado");
    record.OnClickCancel = [&] { ++cancels; };
    // Both labels are filled in to show that they have no effect here; the button list below still
    // holds just "OK".
    record.OnClickContinueText = "Entrar anonimamente";
    record.OnclickCancelText = "Fechar";
    GenericModalController::ShowModal(record);
    RunFrames(1);

    auto dialog = FindOpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->scene, "GenericModal");
    EXPECT_EQ(dialog->title, "Atenção");
    EXPECT_EQ(dialog->description, "Algo deu errado");
    EXPECT_THAT(dialog->buttons, ElementsAre("OK"));
    EXPECT_TRUE(IsOpen("Below")) << "opened on top, not instead";

    EXPECT_TRUE(TapDialogButton("OK"));
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(CountErrors(), 0);
}

// An empty OnClickContinue is a valid record. The tap must then get by without an action and still
// request the quit, and the single log line shows that one tap makes one request.
TEST_F(ModalTest, OneButtonTapWithNoActionQuitsAndLeavesTheDialogOpen) {
    GenericModalController::ShowModal(Record("Erro", ""));
    RunFrames(1);
    EXPECT_FALSE(QuitRequested());
    ASSERT_TRUE(TapDialogButton("OK"));
    EXPECT_TRUE(QuitRequested());
    // Gives a close that was merely requested the time to take effect, so the dialog still being
    // open means none was requested.
    RunFrames(1);
    EXPECT_TRUE(IsOpen("GenericModal"));
    EXPECT_EQ(CountLog("quit requested"), 1);
    EXPECT_EQ(CountErrors(), 0);
}

// The action samples both flags at the moment it runs. The one pair (false, true) proves three
// things: it ran once, the quit had not yet been requested, and the dialog was still loaded.
TEST_F(ModalTest, OneButtonActionRunsWhileTheDialogIsOpenAndBeforeTheQuit) {
    std::vector<std::pair<bool, bool>> seen; // quit requested, dialog open
    ModalStruct record = Record("Erro", "");
    record.OnClickContinue = [&] { seen.emplace_back(QuitRequested(), IsOpen("GenericModal")); };
    GenericModalController::ShowModal(record);
    RunFrames(1);
    ASSERT_TRUE(TapDialogButton("OK"));
    EXPECT_THAT(seen, ElementsAre(std::pair(false, true)));
    EXPECT_TRUE(QuitRequested());
}

// The action takes away the dialog whose tap is still being handled. The quit comes after the
// action, so it must not depend on the dialog still being listed.
TEST_F(ModalTest, OneButtonActionThatClosesTheDialogStillQuitsInTheSameTap) {
    ModalStruct record = Record("Erro", "");
    record.OnClickContinue = [] { BaseController::Hide(GenericModalController::SCENE_NAME); };
    GenericModalController::ShowModal(record);
    RunFrames(1);
    ASSERT_TRUE(TapDialogButton("OK"));
    EXPECT_TRUE(QuitRequested());
    EXPECT_FALSE(IsListed("GenericModal")) << "the close was requested";
    RunFrames(1);
    // Two scenes were open; once the frame has completed the close, only "Below" remains.
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
    EXPECT_EQ(CountErrors(), 0);
}

// The text overload has no PlayFab error to take a code from, so the stored record carries
// Success. It takes no cancel action either, which is why OnClickCancel must be empty.
TEST_F(ModalTest, ShowErrorWithATextShowsItAndCarriesCodeZero) {
    int continues = 0;
    GenericModalController::ShowError(
        "Sem conexão com a internet", [&] { ++continues; }, "Falha");
    RunFrames(1);
    auto dialog = FindOpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "Falha");
    EXPECT_EQ(dialog->description, "Sem conexão com a internet");
    EXPECT_EQ(Stored().ErrorCode, PlayFab::PlayFabErrorCode::Success);
    EXPECT_FALSE(Stored().OnClickCancel);
    EXPECT_TRUE(TapDialogButton("OK"));
    EXPECT_EQ(continues, 1);
    EXPECT_TRUE(QuitRequested());
}

// With an error object the description comes from ErrorMessage and the stored code from ErrorCode,
// while the title is still the caller's. The empty action shows that the quit does not need one.
TEST_F(ModalTest, ShowErrorWithAPlayFabErrorShowsItsMessageAndCarriesItsCode) {
    GenericModalController::ShowError(Error(PlayFab::PlayFabErrorCode::AccountBanned,
                                            "The account making this request is banned"),
                                      {}, "Conta bloqueada");
    RunFrames(1);
    auto dialog = FindOpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "Conta bloqueada");
    EXPECT_EQ(dialog->description, "The account making this request is banned");
    EXPECT_EQ(Stored().ErrorCode, PlayFab::PlayFabErrorCode::AccountBanned);
    EXPECT_TRUE(TapDialogButton("OK"));
    EXPECT_TRUE(QuitRequested());
}

// Shows three records in a row without closing the dialog. Only "third" may run on the tap: each
// show has to replace the previous action, not add to it.
TEST_F(ModalTest, SecondShowOnTheOpenOneButtonDialogReplacesTextsAndAction) {
    std::vector<std::string> ran;
    for (const char* name : {"first", "second", "third"}) {
        ModalStruct record = Record(name, std::string(name) + " text");
        // The name is captured by value because the loop variable changes on each pass, while the
        // action runs only after the loop.
        record.OnClickContinue = [&ran, name] { ran.push_back(name); };
        GenericModalController::ShowModal(record);
        RunFrames(1);
    }
    EXPECT_EQ(engine::SceneManager::SceneCount(), 2) << "re-initialised, not opened again";
    auto dialog = FindOpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "third");
    EXPECT_EQ(dialog->description, "third text");
    ASSERT_TRUE(TapDialogButton("OK"));
    EXPECT_THAT(ran, ElementsAre("third"));
}

TEST_F(ModalTest, ActionThatReopensItsOwnDialogReplacesItWhileRunning) {
    std::vector<std::string> ran;
    ModalStruct record = Record("first", "");
    // ShowModal replaces the stored action while this very closure is executing. The push after it
    // still goes through the closure's captured reference, so the closure being run has to outlive
    // its replacement.
    record.OnClickContinue = [&ran] {
        ModalStruct next = Record("second", "");
        next.OnClickContinue = [&ran] { ran.push_back("second"); };
        GenericModalController::ShowModal(next);
        ran.push_back("first"); // the running action has just been replaced
    };
    GenericModalController::ShowModal(record);
    RunFrames(1);
    ASSERT_TRUE(TapDialogButton("OK"));
    // The replacement action is not run by the tap that installed it; it waits for a tap of its
    // own.
    EXPECT_THAT(ran, ElementsAre("first"));
    EXPECT_EQ(FindOpenDialog()->title, "second");
    EXPECT_TRUE(QuitRequested());
}

// ---- Two-button dialog --------------------------------------------------------------------

TEST_F(ModalTest, TwoButtonTapWithNoActionOnlyClosesTheDialog) {
    // Each tap closes the dialog, so every label gets a newly opened one. The record sets no
    // labels, which is why the designed ones can be tapped.
    for (const char* label : {"Continuar", "Cancelar"}) {
        SCOPED_TRACE(label);
        DoubleModalController::ShowModal(Record("Sair?", ""));
        RunFrames(1);
        ASSERT_TRUE(TapDialogButton(label));
        // Checked before any further frame: the close is requested within the tap itself. The
        // scene count is compared only after the frame that completes it.
        EXPECT_FALSE(IsListed("DoubleModal"));
        RunFrames(1);
        EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
        EXPECT_TRUE(IsOpen("Below"));
    }
    EXPECT_FALSE(QuitRequested());
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(ModalTest, TwoButtonLabelsComeFromTheRecordOrStayAsDesigned) {
    // An empty label in the record means "keep the designed one", and each label is decided
    // separately, so the four cases cover all combinations of set and empty.
    struct Case {
        std::string continueText, cancelText;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"Entrar anonimamente", "Fechar", {"Entrar anonimamente", "Fechar"}},
        {"", "", {"Continuar", "Cancelar"}},
        {"Entrar anonimamente", "", {"Entrar anonimamente", "Cancelar"}},
        {"", "Fechar", {"Continuar", "Fechar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.continueText + " / " + c.cancelText);
        ModalStruct record = Record("Entrar", "Como deseja entrar?");
        record.OnClickContinueText = c.continueText;
        record.OnclickCancelText = c.cancelText;
        DoubleModalController::ShowModal(record);
        RunFrames(1);
        auto dialog = FindOpenDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->scene, "DoubleModal");
        EXPECT_EQ(dialog->title, "Entrar");
        EXPECT_EQ(dialog->description, "Como deseja entrar?");
        EXPECT_EQ(dialog->buttons, c.shown);
        // Taps the cancel button, the last in the list, to close the dialog. The next case then
        // starts from a newly built one; otherwise "Cancelar" in the third case could be hidden by
        // the "Fechar" of the first.
        ASSERT_TRUE(TapDialogButton(c.shown.back()));
        RunFrames(1);
    }
}

TEST_F(ModalTest, EachTwoButtonTapRunsOnlyItsActionWhileTheDialogIsOpenThenCloses) {
    struct Case {
        const char* label;
        std::vector<std::string> ran;
    };
    for (const Case& c : {Case{"Continuar", {"continue"}}, Case{"Cancelar", {"cancel"}}}) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> ran;
        // Starts false, so an action that never ran fails the check just as one that ran after the
        // close would.
        bool openWhileRunning = false;
        // Builds an action that records its own name. The inner lambda copies the name, since the
        // parameter is gone once this call returns, and refers to the two locals of the loop body,
        // which outlive the tap.
        auto action = [&](const char* name) {
            return [&, name] {
                ran.push_back(name);
                openWhileRunning = IsOpen("DoubleModal");
            };
        };
        ModalStruct record = Record("Sair?", "");
        record.OnClickContinue = action("continue");
        record.OnClickCancel = action("cancel");
        DoubleModalController::ShowModal(record);
        RunFrames(1);
        ASSERT_TRUE(TapDialogButton(c.label));
        EXPECT_EQ(ran, c.ran);
        EXPECT_TRUE(openWhileRunning);
        EXPECT_FALSE(IsListed("DoubleModal"));
        RunFrames(1);
    }
    EXPECT_FALSE(QuitRequested());
}

// This overload takes an action for each button but no labels. The stored labels are therefore
// empty and the dialog falls back to "Continuar" and "Cancelar".
TEST_F(ModalTest, TwoButtonShowErrorCarriesTheCodeAndKeepsTheDesignedLabels) {
    std::vector<std::string> ran;
    DoubleModalController::ShowError(
        Error(PlayFab::PlayFabErrorCode::ServiceUnavailable, "Service unavailable"),
        [&] { ran.push_back("continue"); }, [&] { ran.push_back("cancel"); }, "Tentar de novo?");
    RunFrames(1);
    auto dialog = FindOpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "Tentar de novo?");
    EXPECT_EQ(dialog->description, "Service unavailable");
    EXPECT_THAT(dialog->buttons, ElementsAre("Continuar", "Cancelar"));
    EXPECT_EQ(Stored().ErrorCode, PlayFab::PlayFabErrorCode::ServiceUnavailable);
    EXPECT_TRUE(Stored().OnClickContinueText.empty());
    EXPECT_TRUE(Stored().OnclickCancelText.empty());
    ASSERT_TRUE(TapDialogButton("Cancelar"));
    EXPECT_THAT(ran, ElementsAre("cancel"));
}

TEST_F(ModalTest, SecondShowOnTheOpenTwoButtonDialogReplacesTextsLabelsAndActions) {
    // One tap closes the dialog, so checking both buttons takes two rounds, each with its own
    // three shows.
    for (const char* label : {"Sim", "Não"}) {
        SCOPED_TRACE(label);
        std::vector<std::string> ran;
        for (const char* name : {"first", "second", "third"}) {
            ModalStruct record = Record(name, "");
            record.OnClickContinue = [&ran, name] { ran.push_back(std::string(name) + " sim"); };
            record.OnClickCancel = [&ran, name] { ran.push_back(std::string(name) + " não"); };
            record.OnClickContinueText = "Sim";
            record.OnclickCancelText = "Não";
            DoubleModalController::ShowModal(record);
            RunFrames(1);
        }
        EXPECT_EQ(engine::SceneManager::SceneCount(), 2);
        EXPECT_EQ(FindOpenDialog()->title, "third");
        ASSERT_TRUE(TapDialogButton(label));
        // Picks the expected suffix from the label's first letter: "Sim" gives "third sim" and
        // "Não" gives "third não". A single entry also shows that neither the earlier records nor
        // the other button ran.
        EXPECT_THAT(ran, ElementsAre(std::string("third ") + (label[0] == 'S' ? "sim" : "não")));
        RunFrames(1);
        EXPECT_FALSE(IsListed("DoubleModal"));
    }
}

// The cancel action opens the other dialog while its own is about to close. Both steps happen
// within one tap, and the close must hit only the two-button dialog.
TEST_F(ModalTest, TwoButtonActionThatOpensTheOneButtonDialogHandsOverToIt) {
    ModalStruct record = Record("Sair?", "");
    record.OnClickCancel = [] { GenericModalController::ShowError("Sem conexão", {}, "Erro"); };
    DoubleModalController::ShowModal(record);
    RunFrames(1);
    ASSERT_TRUE(TapDialogButton("Cancelar"));
    RunFrames(1);
    auto dialog = FindOpenDialog();
    ASSERT_TRUE(dialog) << "the closing dialog is skipped, the new one is found";
    EXPECT_EQ(dialog->scene, "GenericModal");
    EXPECT_EQ(dialog->title, "Erro");
    EXPECT_EQ(dialog->description, "Sem conexão");
    EXPECT_THAT(dialog->buttons, ElementsAre("OK"));
    RunFrames(1);
    EXPECT_FALSE(IsListed("DoubleModal"));
    EXPECT_TRUE(IsOpen("GenericModal"));
    // Showing the one-button dialog does not quit; only a tap on its button does, and none was
    // made here.
    EXPECT_FALSE(QuitRequested());
}

TEST_F(ModalTest, TwoButtonActionThatReopensItsOwnDialogReinitialisesItAndItStillCloses) {
    std::vector<std::string> ran;
    ModalStruct record = Record("first", "");
    // The dialog is still open while its action runs, so this show re-initialises it and opens no
    // new one. The close that follows the action then removes it, and "second" is stored without
    // its action ever running.
    record.OnClickContinue = [&ran] {
        ModalStruct next = Record("second", "");
        next.OnClickContinue = [&ran] { ran.push_back("second"); };
        DoubleModalController::ShowModal(next);
        ran.push_back("first"); // the running action has just been replaced
    };
    DoubleModalController::ShowModal(record);
    RunFrames(1);
    ASSERT_TRUE(TapDialogButton("Continuar"));
    EXPECT_THAT(ran, ElementsAre("first"));
    EXPECT_EQ(Stored().Title, "second");
    // Elsewhere one frame is enough for a shown dialog to appear, so after two frames a dialog
    // opened anew by the action would be visible here.
    RunFrames(2);
    EXPECT_FALSE(IsListed("DoubleModal")) << "the open dialog took the record, then closed";
    EXPECT_EQ(CountErrors(), 0);
}

// ---- The dialog helpers -------------------------------------------------------------------

TEST_F(ModalTest, HelpersSeeOnlyTheTopDialogAndItsShownButtons) {
    // With no dialog open the helpers report an empty result and a refused tap instead of failing,
    // which lets tests use them to assert absence.
    EXPECT_FALSE(FindOpenDialog());
    EXPECT_FALSE(TapDialogButton("OK"));

    int continues = 0;
    ModalStruct record = Record("Sair?", "");
    record.OnClickContinue = [&] { ++continues; };
    DoubleModalController::ShowModal(record);
    RunFrames(1);
    EXPECT_FALSE(TapDialogButton("OK")) << "not a label of this dialog";

    GenericModalController::ShowModal(Record("Erro", ""));
    RunFrames(1);
    EXPECT_EQ(FindOpenDialog()->scene, "GenericModal") << "opened last, so on top";
    EXPECT_FALSE(TapDialogButton("Continuar")) << "the dialog below is covered";
    EXPECT_EQ(continues, 0);

    // Closes the upper dialog without tapping it, so no quit is involved. The one below is found
    // again straight away, with no frame in between.
    BaseController::Hide(GenericModalController::SCENE_NAME);
    EXPECT_EQ(FindOpenDialog()->scene, "DoubleModal") << "a closing dialog is no longer shown";
    RunFrames(1);

    auto* view = engine::FindObjectOfType<UIDoubleModal>();
    ASSERT_NE(view, nullptr);
    // Hiding the button's object takes its label off the reported list and makes the tap fail, so
    // the list reflects what is shown and not what the view owns.
    view->buttonCancel->GetGameObject()->SetActive(false);
    EXPECT_THAT(FindOpenDialog()->buttons, ElementsAre("Continuar"));
    EXPECT_FALSE(TapDialogButton("Cancelar"));
    // The button is still visible, but its group no longer accepts input. The helper must refuse
    // such a tap, because a player could not make it either.
    view->GetGameObject()->GetComponent<engine::CanvasGroup>()->Interactable = false;
    EXPECT_FALSE(TapDialogButton("Continuar")) << "shown but not taking taps";
    EXPECT_EQ(continues, 0);
}

} // namespace
