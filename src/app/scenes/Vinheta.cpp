// "Vinheta": the intro video over the splash, one player per orientation; the one of the
// screen's shape when the scene loads is active (the portrait one on a phone held upright), so
// that its pictures fill the screen without losing their sides. Without its clip the intro would
// never end and the start-up, which waits for it, would stall; so a missing clip is logged and the
// intro is skipped. The clip's jingle plays in the mixer's music group at the player's music
// volume.
#include "app/scenes/Scenes.hpp"
#include "engine/AudioMix.hpp"
#include "engine/AudioSource.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/VideoPlayer.hpp"
#include "framework/audio/SoundManager.hpp"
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
    // Whole on any screen, so that a tablet sees the title card too: the clips' night blue meets
    // the background beside them.
    player->AspectRatio = engine::VideoAspectRatio::FitInside;
    player->AudioVolume = Vantrel::SoundManager::GetMusicVolume();
    object->AddComponent<engine::AudioSource>()->OutputGroup =
        engine::Runtime::Current().GetService<engine::AudioMix>().Mixer().FindGroup("Music");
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
    const bool landscape = engine::Screen::Width() > engine::Screen::Height();
    controller->videoPlayerHorizontal =
        AddPlayer(scene, "VideoPlayerHorizontal", "Video/VinhetaHorizontal", landscape);
    controller->videoPlayerVertical =
        AddPlayer(scene, "VideoPlayerVertical", "Video/VinhetaVertical", !landscape);
}

} // namespace app
