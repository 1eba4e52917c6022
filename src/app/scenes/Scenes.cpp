#include "app/scenes/Scenes.hpp"

#include "engine/Scene.hpp"
#include "startup/VinhetaController.hpp"

namespace app {

void RegisterScenes() {
    engine::SceneManager::RegisterScene(std::string(VinhetaController::SCENE_NAME), BuildVinheta);
}

} // namespace app
