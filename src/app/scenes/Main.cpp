// "main": the menu before the level map, and the kit's interface events it hands over to.
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "framework/audio/PlaySound.hpp"
#include "platform/kit/GUIEvents.hpp"
#include "startup/MainController.hpp"

namespace app {

void BuildMain(engine::Scene& scene) {
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();

    auto* controller = scene.CreateGameObject("MainController")->AddComponent<MainController>();
    controller->_guiEvents = scene.CreateGameObject("GUIEvents")->AddComponent<kit::GUIEvents>();

    auto* music = scene.CreateGameObject("MenuMusic")->AddComponent<Vantrel::PlaySound>();
    music->Name = "MenuMusic";
    music->isMusic = true;
    music->PlayOnAwake = true;

    controller->_playButton = widgets::AddButton(scene, "PlayButton", canvas, {0, -200}, "Jogar");
    auto* playSound = controller->_playButton->GetGameObject()->AddComponent<Vantrel::PlaySound>();
    playSound->Name = "Play";
    controller->_playButton->OnClick.AddListener([playSound = engine::Ref(playSound)] {
        if (playSound) {
            playSound->Play();
        }
    });
    controller->_appleLoginButton =
        widgets::AddButton(scene, "AppleLoginButton", canvas, {0, -300}, "Entrar com Apple")
            ->GetGameObject();
    controller->_continueButton =
        widgets::AddButton(scene, "ContinueButton", canvas, {0, -400}, "Continuar");
    controller->_backToLogin =
        widgets::AddButton(scene, "BackToLoginButton", canvas, {0, -500}, "Voltar");

    engine::GameObject* appleModal =
        scene.CreateUiObject("AppleModalConfirm", canvas->GetTransform());
    appleModal->SetActive(false);
    controller->_appleModalConfirm = appleModal;

    engine::GameObject* loading = scene.CreateUiObject("Loading", canvas->GetTransform());
    widgets::AddText(scene, "Label", loading, {0, 0}, {400, 64}, "Carregando...");
    loading->SetActive(false);
    controller->_loading = loading;
}

} // namespace app
