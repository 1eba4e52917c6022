/*
 * Checks the quit dialog twice: alone in an empty scene, and as part of the real main scene with
 * its other widgets. Buttons and lines are found by their visible text, so the tests depend on the
 * Portuguese labels. The back key is queued as Escape and takes effect in the next frame, whereas
 * button clicks act at once. Quitting is observed as a recorded request, so the test process keeps
 * running.
 */
#include "ui/ExitGameConfirmation.hpp"

#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "engine/Application.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "support/EngineTest.hpp"
#include "ui/BPanelController.hpp"
#include "ui/PressButtonAnimation.hpp"
#include "ui/SafeArea.hpp"
#include "ui/WarningTextBox.hpp"

#include <string_view>

namespace {

engine::Button* ButtonLabelled(const engine::GameObject& root, std::string_view label) {
    for (engine::Button* button : root.GetComponentsInChildren<engine::Button>()) {
        // Needs a Text under each button it meets, because the result is used without a null
        // check.
        if (button->GetGameObject()->GetComponentInChildren<engine::Text>()->GetText() == label) {
            return button;
        }
    }
    return nullptr;
}

bool HasText(const engine::GameObject& root, std::string_view line) {
    for (engine::Text* text : root.GetComponentsInChildren<engine::Text>()) {
        if (text->GetText() == line) {
            return true;
        }
    }
    return false;
}

class ExitGameConfirmationTest : public testing_support::EngineTest {
protected:
    // The key is only queued, so the frame that follows is what lets the widgets see it.
    void PressBack() {
        engine::Input::QueueKeyDown(engine::KeyCode::Escape);
        RunFrames(1);
    }
    bool BoxShown() const { return confirmation->messageBox->ActiveSelf(); }

    // Each test sets this before it calls `BoxShown`, which reads through it.
    ExitGameConfirmation* confirmation = nullptr;
};

TEST_F(ExitGameConfirmationTest, BackOpensTheBoxWhoseButtonsCloseItOrQuit) {
    engine::Scene scene = MakeScene();
    confirmation = app::widgets::AddExitGameConfirmation(scene);
    RunFrames(2);
    ASSERT_FALSE(BoxShown());
    // The box is hidden at this point, so the search covers inactive objects too.
    EXPECT_TRUE(HasText(*confirmation->messageBox, "Deseja sair do jogo?"));

    PressBack();
    EXPECT_TRUE(BoxShown());
    // A second press neither closes the box nor counts as a yes.
    PressBack();
    EXPECT_TRUE(BoxShown()) << "an open box stays open";
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    ASSERT_TRUE(ButtonLabelled(*confirmation->messageBox, "Não")->Click());
    EXPECT_FALSE(BoxShown());
    // Opens the box by a direct call, with no key and no frame, after "Não" has closed it.
    confirmation->enable_confirmation();
    EXPECT_TRUE(BoxShown());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    ASSERT_TRUE(ButtonLabelled(*confirmation->messageBox, "Sim")->Click());
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    EXPECT_EQ(CountErrors(), 0);
}

// The menu as the splash opens it: every widget in place and nothing new showing.
TEST_F(ExitGameConfirmationTest, MenuCarriesTheWidgetsWithOnlyTheBackKeyShowingAnything) {
    // The scene has to be registered under this name before it can be loaded by it.
    engine::SceneManager::RegisterScene("main", app::BuildMain);
    engine::SceneManager::LoadSceneAsync("main", engine::LoadSceneMode::Single);
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::GetSceneByName("main").IsLoaded(); }, 10));
    RunFrames(1);

    // The scene's builder made the widget, so it is looked up instead of added, and `BoxShown`
    // works from here on.
    confirmation = engine::FindObjectOfType<ExitGameConfirmation>();
    ASSERT_TRUE(confirmation);
    EXPECT_FALSE(BoxShown());
    ASSERT_TRUE(WarningTextBox::instance);
    // The warning's text object is what is hidden; the widget itself is there and reachable
    // through `instance`.
    EXPECT_FALSE(WarningTextBox::instance->text->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(BPanelController::instance);
    auto* safeArea = engine::FindObjectOfType<Pellick::SafeArea>();
    ASSERT_TRUE(safeArea);
    EXPECT_TRUE(safeArea->isShowingBanner) << "the shared design variable";
    EXPECT_NE(engine::FindObjectOfType<engine::Button>(), nullptr);
    // Goes through the buttons under the safe area only; the object's name in the message tells
    // which one lacks the animation.
    for (engine::Button* button :
         safeArea->GetGameObject()->GetComponentsInChildren<engine::Button>()) {
        EXPECT_TRUE(button->GetGameObject()->GetComponent<PressButtonAnimation>())
            << button->GetGameObject()->GetName();
    }
    EXPECT_EQ(CountErrors(), 0);

    // The key comes last, after the checks that nothing shows by itself.
    PressBack();
    EXPECT_TRUE(BoxShown());
}

} // namespace
