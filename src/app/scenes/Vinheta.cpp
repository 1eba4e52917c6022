// "Vinheta": the intro video over the splash, one player per orientation; the portrait one
// plays on a phone held upright. Without its clip the intro would never end and the start-up,
// which waits for it, would stall; so a missing clip is logged and the intro is skipped.
#include "app/scenes/Scenes.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/VideoPlayer.hpp"
#include "startup/VinhetaController.hpp"

#include <limits>
#include <memory>
#include <string>

namespace app {
namespace {

engine::GameObject* AddPlayer(engine::Scene& scene, const char* name, const char* clip,
                              bool active) {
    engine::GameObject* object = scene.CreateGameObject(name);
    auto* player = object->AddComponent<engine::VideoPlayer>();
    player->Clip = engine::Resources::Load<engine::VideoClip>(clip);
    if (!player->Clip && active) {
        engine::Log::Info(std::string("Vinheta: the intro is skipped, as ") + clip +
                          " cannot be played");
        // Ends on the player's first frame.
        player->Clip = std::make_shared<engine::VideoClip>();
        player->Clip->Length = std::numeric_limits<double>::min();
    }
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
