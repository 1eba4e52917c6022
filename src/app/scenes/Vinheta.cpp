// "Vinheta": the intro video over the splash, one player per orientation; the portrait one
// plays on a phone held upright.
#include "app/scenes/Scenes.hpp"
#include "engine/GameObject.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/VideoPlayer.hpp"
#include "startup/VinhetaController.hpp"

namespace app {
namespace {

engine::GameObject* AddPlayer(engine::Scene& scene, const char* name, const char* clip,
                              bool active) {
    engine::GameObject* object = scene.CreateGameObject(name);
    auto* player = object->AddComponent<engine::VideoPlayer>();
    player->Clip = engine::Resources::Load<engine::VideoClip>(clip);
    object->SetActive(active);
    return object;
}

} // namespace

void BuildVinheta(engine::Scene& scene) {
    auto* controller =
        scene.CreateGameObject("VinhetaController")->AddComponent<VinhetaController>();
    controller->videoPlayerHorizontal =
        AddPlayer(scene, "VideoPlayerHorizontal", "Video/VinhetaHorizontal", false);
    controller->videoPlayerVertical =
        AddPlayer(scene, "VideoPlayerVertical", "Video/VinhetaVertical", true);
}

} // namespace app
