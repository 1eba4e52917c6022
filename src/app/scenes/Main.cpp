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
#include "engine/Text.hpp"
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

// The title board across the top. Its anchors give its size, so it never grows wider than the
// canvas; the width check resets any size offset a layout change leaves behind.
void AddTitleBoard(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* parent) {
    engine::GameObject* board = widgets::AddStretched(scene, "TitleBoard", parent);
    RectOf(board)->AnchorMin = {0, 0.72f};
    RectOf(board)->AnchorMax = {1, 0.92f};
    board->AddComponent<engine::Image>();
    auto* fit = board->AddComponent<RespectCanvasWidth>();
    fit->_rectCanvas = RectOf(canvas);
}

} // namespace

void BuildMain(engine::Scene& scene) {
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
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
    controller->_appleLoginButton =
        widgets::AddButton(scene, "AppleLoginButton", content, {0, -300}, "Entrar com Apple")
            ->GetGameObject();
    controller->_continueButton =
        widgets::AddButton(scene, "ContinueButton", content, {0, -400}, "Continuar");
    controller->_backToLogin =
        widgets::AddButton(scene, "BackToLoginButton", content, {0, -500}, "Voltar");
    widgets::AddWarningTextBox(scene, content, {0, -80});

    engine::GameObject* appleModal =
        scene.CreateUiObject("AppleModalConfirm", content->GetTransform());
    appleModal->SetActive(false);
    controller->_appleModalConfirm = appleModal;

    engine::GameObject* loading = scene.CreateUiObject("Loading", content->GetTransform());
    widgets::AddText(scene, "Label", loading, {0, 0}, {400, 64}, "Carregando...");
    loading->SetActive(false);
    controller->_loading = loading;

    widgets::AddExitGameConfirmation(scene);
}

} // namespace app
