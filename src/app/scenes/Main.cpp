// "main": the menu before the level map, and the kit's interface events it hands over to.
#include "app/scenes/Scenes.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "platform/kit/GUIEvents.hpp"
#include "startup/MainController.hpp"

namespace app {
namespace {

engine::Text* AddLabel(engine::Scene& scene, engine::GameObject* parent, const char* text) {
    auto* label =
        scene.CreateUiObject("Label", parent->GetTransform())->AddComponent<engine::Text>();
    label->SetText(text);
    return label;
}

engine::Button* AddButton(engine::Scene& scene, engine::GameObject* parent, const char* name,
                          const char* label) {
    engine::GameObject* object = scene.CreateUiObject(name, parent->GetTransform());
    AddLabel(scene, object, label);
    return object->AddComponent<engine::Button>();
}

} // namespace

void BuildMain(engine::Scene& scene) {
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();

    auto* controller = scene.CreateGameObject("MainController")->AddComponent<MainController>();
    controller->_guiEvents = scene.CreateGameObject("GUIEvents")->AddComponent<kit::GUIEvents>();

    controller->_playButton = AddButton(scene, canvas, "PlayButton", "Jogar");
    controller->_appleLoginButton =
        AddButton(scene, canvas, "AppleLoginButton", "Entrar com Apple")->GetGameObject();
    controller->_continueButton = AddButton(scene, canvas, "ContinueButton", "Continuar");
    controller->_backToLogin = AddButton(scene, canvas, "BackToLoginButton", "Voltar");

    engine::GameObject* appleModal =
        scene.CreateUiObject("AppleModalConfirm", canvas->GetTransform());
    appleModal->SetActive(false);
    controller->_appleModalConfirm = appleModal;

    engine::GameObject* loading = scene.CreateUiObject("Loading", canvas->GetTransform());
    AddLabel(scene, loading, "Carregando...");
    loading->SetActive(false);
    controller->_loading = loading;
}

} // namespace app
