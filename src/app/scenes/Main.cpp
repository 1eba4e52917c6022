// "main": the menu before the level map, and the kit's interface events it hands over to. The
// menu's content sits in a panel kept inside the screen's safe area; the back key opens the quit
// confirmation.
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "framework/audio/PlaySound.hpp"
#include "platform/kit/GUIEvents.hpp"
#include "startup/MainController.hpp"
#include "ui/BPanelController.hpp"
#include "ui/RespectCanvasWidth.hpp"

namespace app {
namespace {

engine::RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->GetTransform());
}

// The title across the top: the game's logo, at its own proportions, as large as fits the
// board. The board's anchors give its size, so it never grows wider than the canvas; the width
// check resets any size offset a layout change leaves behind.
void AddTitleBoard(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* parent) {
    engine::GameObject* board = widgets::AddStretched(scene, "TitleBoard", parent);
    RectOf(board)->AnchorMin = {0.05f, 0.62f};
    RectOf(board)->AnchorMax = {0.95f, 0.95f};
    widgets::AddLogo(board);
    auto* fit = board->AddComponent<RespectCanvasWidth>();
    fit->_rectCanvas = RectOf(canvas);
}

// The Apple button opens a confirmation panel whose "Continuar" and "Voltar" both close it: no
// Apple sign-in is made here, and the buttons would otherwise sit on the menu doing nothing.
void AddAppleSignIn(engine::Scene& scene, MainController* controller, engine::GameObject* content) {
    engine::Button* apple =
        widgets::AddButton(scene, "AppleLoginButton", content, {0, -380}, "Entrar com Apple");
    controller->_appleLoginButton = apple->GetGameObject();

    engine::GameObject* modal =
        widgets::Add(scene, "AppleModalConfirm", content, {0, 0}, {880, 600});
    modal->AddComponent<engine::Image>();
    widgets::AddText(scene, "TextTitle", modal, {0, 150}, {800, 160}, "Entrar com Apple");
    engine::Button* proceed =
        widgets::AddButton(scene, "ContinueButton", modal, {200, -170}, "Continuar");
    engine::Button* back =
        widgets::AddButton(scene, "BackToLoginButton", modal, {-200, -170}, "Voltar");
    controller->_continueButton = proceed;
    controller->_backToLogin = back;
    modal->SetActive(false);
    controller->_appleModalConfirm = modal;

    const engine::Ref<engine::GameObject> ref(modal);
    apple->OnClick.AddListener([ref] {
        if (ref) {
            ref->SetActive(true);
        }
    });
    for (engine::Button* button : {proceed, back}) {
        button->OnClick.AddListener([ref] {
            if (ref) {
                ref->SetActive(false);
            }
        });
    }
}

} // namespace

void BuildMain(engine::Scene& scene) {
    engine::GameObject* canvas = widgets::AddRootCanvas(scene, "Canvas");
    widgets::AddNightSky(scene, canvas);
    engine::GameObject* content = widgets::AddSafeAreaPanel(scene, canvas)->GetGameObject();

    auto* controller = scene.CreateGameObject("MainController")->AddComponent<MainController>();
    controller->_guiEvents = scene.CreateGameObject("GUIEvents")->AddComponent<kit::GUIEvents>();

    auto* music = scene.CreateGameObject("MenuMusic")->AddComponent<Vantrel::PlaySound>();
    music->Name = "MenuMusic";
    music->isMusic = true;
    music->PlayOnAwake = true;

    AddTitleBoard(scene, canvas, content);
    widgets::AddStretched(scene, "BPanel", content)->AddComponent<BPanelController>();

    controller->_playButton = widgets::AddButton(scene, "PlayButton", content, {0, -200}, "Jogar");
    auto* playSound = controller->_playButton->GetGameObject()->AddComponent<Vantrel::PlaySound>();
    playSound->Name = "Play";
    controller->_playButton->OnClick.AddListener([playSound = engine::Ref(playSound)] {
        if (playSound) {
            playSound->Play();
        }
    });
    widgets::AddWarningTextBox(scene, content, {0, -80});
    AddAppleSignIn(scene, controller, content);

    engine::GameObject* loading = scene.CreateUiObject("Loading", content->GetTransform());
    widgets::AddText(scene, "Label", loading, {0, 0}, {400, 64}, "Carregando...");
    loading->SetActive(false);
    controller->_loading = loading;

    widgets::AddExitGameConfirmation(scene);
}

} // namespace app
