// "Splash": the first scene. Its controller runs the start-up; the network manager and the
// Firebase start-up live here too (the manager then moves to the persistent scene).
#include "app/scenes/Scenes.hpp"
#include "backend/NetworkManager.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "startup/FirebaseInit.hpp"
#include "startup/SplashController.hpp"

namespace app {

void BuildSplash(engine::Scene& scene) {
    engine::GameObject* canvas = scene.CreateUiObject("CanvasSplash");
    canvas->AddComponent<engine::Canvas>();
    auto* group = canvas->AddComponent<engine::CanvasGroup>();
    group->Alpha = 0; // shown once the connection is confirmed
    scene.CreateUiObject("Logo", canvas->GetTransform())
        ->AddComponent<engine::Text>()
        ->SetText("Carregando...");

    auto* splash = scene.CreateGameObject("SplashController")->AddComponent<SplashController>();
    splash->canvasSplash = group;

    // The login waits for the intro and the connectivity check, so that a player without a
    // connection is told so instead of getting a sign-in error.
    scene.CreateGameObject("NetworkManager")
        ->AddComponent<Kavrik::Backend::NetworkManager>()
        ->autologin = false;
    scene.CreateGameObject("FirebaseInit")->AddComponent<FirebaseInit>();
}

} // namespace app
