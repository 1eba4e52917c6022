/*
 * Searches the loaded scenes on every call, so a change of depth or enabled state needs no
 * registration.
 */
#include "engine/Camera.hpp"

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"

namespace engine {

const Camera* Camera::Showing() {
    const Camera* showing = nullptr;
    for (const Scene& scene : SceneManager::GetScenes()) {
        if (!scene.IsLoaded()) {
            continue;
        }
        for (const GameObject* root : scene.GetRootGameObjects()) {
            for (const Camera* camera : root->GetComponentsInChildren<Camera>()) {
                // Strictly greater, so the first camera met wins a tie: of depths 0, 1, 1 the
                // second is chosen.
                if (camera->IsActiveAndEnabled() && (!showing || camera->Depth > showing->Depth)) {
                    showing = camera;
                }
            }
        }
    }
    return showing;
}

} // namespace engine
