#include "app/scenes/Scenes.hpp"

#include "engine/Scene.hpp"
#include "startup/KitCurrencyBridge.hpp"
#include "startup/SplashController.hpp"
#include "startup/VinhetaController.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/GenericModalController.hpp"

namespace app {

void RegisterScenes() {
    using engine::SceneManager;
    SceneManager::RegisterScene(std::string(SplashController::SCENE_NAME), BuildSplash);
    SceneManager::RegisterScene(std::string(VinhetaController::SCENE_NAME), BuildVinheta);
    SceneManager::RegisterScene(std::string(GenericModalController::SCENE_NAME), BuildGenericModal);
    SceneManager::RegisterScene(std::string(DoubleModalController::SCENE_NAME), BuildDoubleModal);
    SceneManager::RegisterScene("main", BuildMain);
    SceneManager::RegisterScene("game", BuildGame);
    SceneManager::RegisterScene("GoogleSignIn", BuildGoogleSignIn);
    KitCurrencyBridge::Install();
}

} // namespace app
