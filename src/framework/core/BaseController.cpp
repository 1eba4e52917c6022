/*
 * Opens and closes scenes by name, checking the loaded state first. Both operations are
 * asynchronous, so a return from either doesn't mean the scene has finished changing.
 */
#include "framework/core/BaseController.hpp"

bool BaseController::Show(std::string_view sceneName, engine::LoadSceneMode mode,
                          bool ignoreDuplicatedScenes) {
    if (sceneName.empty()) {
        return false;
    }
    if (mode == engine::LoadSceneMode::Additive && !ignoreDuplicatedScenes &&
        engine::SceneManager::GetSceneByName(sceneName).IsLoaded()) {
        // BaseDataController relies on this true to pass its record to the open controller.
        return true;
    }
    engine::SceneManager::LoadSceneAsync(sceneName, mode);
    return false;
}

void BaseController::Hide(std::string_view sceneName) {
    if (sceneName.empty()) {
        return;
    }
    if (engine::SceneManager::GetSceneByName(sceneName).IsLoaded()) {
        engine::SceneManager::UnloadSceneAsync(sceneName);
    }
}
