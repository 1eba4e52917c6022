#include "app/scenes/Scenes.hpp"

#include "app/scenes/Widgets.hpp"
#include "engine/Scene.hpp"
#include "framework/audio/SoundManagerStruct.hpp"
#include "platform/kit/Sounds.hpp"
#include "startup/KitCurrencyBridge.hpp"
#include "startup/SplashController.hpp"
#include "startup/VinhetaController.hpp"
#include "ui/CrossSellingController.hpp"
#include "ui/CrossSellingHController.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/GenericModalController.hpp"

namespace app {
namespace {

// The kit plays no audio itself: its button cue becomes the shell's tap effect, once however often
// the scenes are registered.
void ConnectKitSounds() {
    static engine::Event<>::Id connected = 0;
    kit::Sounds::ButtonClicked.RemoveListener(connected);
    connected = kit::Sounds::ButtonClicked.AddListener(
        [] { Vantrel::SoundManagerStruct::PlaySound(widgets::TAP_SOUND, 0, true); });
}

} // namespace

void RegisterScenes() {
    using engine::SceneManager;
    SceneManager::RegisterScene(std::string(SplashController::SCENE_NAME), BuildSplash);
    SceneManager::RegisterScene(std::string(VinhetaController::SCENE_NAME), BuildVinheta);
    SceneManager::RegisterScene(std::string(GenericModalController::SCENE_NAME), BuildGenericModal);
    SceneManager::RegisterScene(std::string(DoubleModalController::SCENE_NAME), BuildDoubleModal);
    SceneManager::RegisterScene(std::string(CrossSellingController::SCENE_NAME),
                                BuildCrossSellingVertical);
    SceneManager::RegisterScene(std::string(CrossSellingHController::SCENE_NAME),
                                BuildCrossSellingHorizontal);
    SceneManager::RegisterScene("main", BuildMain);
    SceneManager::RegisterScene("game", BuildGame);
    SceneManager::RegisterScene("GoogleSignIn", BuildGoogleSignIn);
    KitCurrencyBridge::Install();
    ConnectKitSounds();
}

} // namespace app
