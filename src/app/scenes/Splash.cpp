// "Splash": the first scene. Its controller runs the start-up; the network manager and the
// Firebase start-up live here too, and so do the sound manager with the mixer's layout and the
// rewarded video ad component (the managers then move to the persistent scene).
#include "ads/RewAdmobManager.hpp"
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "backend/NetworkManager.hpp"
#include "engine/AudioMix.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "framework/audio/SoundManager.hpp"
#include "startup/FirebaseInit.hpp"
#include "startup/SplashController.hpp"

namespace app {
namespace {

// Music and effects each have a group; the snapshots are the mixes a screen can ask for.
engine::AudioMixer& MixerLayout() {
    engine::AudioMixer& mixer = engine::Runtime::Current().GetService<engine::AudioMix>().Mixer();
    mixer.AddGroup("Music", 0.6f);
    mixer.AddGroup("Effects");
    mixer.AddSnapshot("Default", {{"Music", 0.6f}, {"Effects", 1.0f}});
    mixer.AddSnapshot("Quiet", {{"Music", 0.2f}, {"Effects", 1.0f}});
    mixer.AddSnapshot("Mute", {{"Music", 0.0f}, {"Effects", 0.0f}});
    return mixer;
}

void AddSoundManager(engine::Scene& scene) {
    engine::GameObject* object = scene.CreateGameObject("SoundManager");
    auto* manager = object->AddComponent<Vantrel::SoundManager>();
    manager->mixer = &MixerLayout();
    manager->musicsSource = object->AddComponent<engine::AudioSource>();
    // Semitones up the scale with each combo step; with the transpose of -4 the first is the
    // clip's own pitch and the last an octave above it.
    manager->comboPitches = {4, 6, 8, 9, 11, 13, 15, 16};
}

} // namespace

void BuildSplash(engine::Scene& scene) {
    // The night sky shows from the first frame, under the intro and beside it on a tablet, and
    // after it while the sign-in goes on.
    widgets::AddNightSky(scene, widgets::AddRootCanvas(scene, "CanvasSky", -1));
    engine::GameObject* canvas = widgets::AddRootCanvas(scene, "CanvasSplash");
    auto* group = canvas->AddComponent<engine::CanvasGroup>();
    group->Alpha = 0; // shown once the connection is confirmed
    engine::GameObject* logo = scene.CreateUiObject("Logo", canvas->GetTransform());
    static_cast<engine::RectTransform*>(logo->GetTransform())->SizeDelta = {800, 160};
    logo->AddComponent<engine::Text>()->SetText("Carregando...");

    auto* splash = scene.CreateGameObject("SplashController")->AddComponent<SplashController>();
    splash->canvasSplash = group;

    // The login waits for the intro and the connectivity check, so that a player without a
    // connection is told so instead of getting a sign-in error.
    scene.CreateGameObject("NetworkManager")
        ->AddComponent<Kavrik::Backend::NetworkManager>()
        ->autologin = false;
    scene.CreateGameObject("FirebaseInit")->AddComponent<FirebaseInit>();
    AddSoundManager(scene);
    scene.CreateGameObject("RewAdmobManager")->AddComponent<RewAdmobManager>();
}

} // namespace app
