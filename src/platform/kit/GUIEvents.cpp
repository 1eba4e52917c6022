/*
 * The button's click sound comes first, then the game scene is requested in single mode.
 */
#include "platform/kit/GUIEvents.hpp"

#include "engine/Scene.hpp"
#include "platform/kit/Sounds.hpp"

namespace kit {

void GUIEvents::Play() {
    Sounds::PlayButtonClicked();
    engine::SceneManager::LoadSceneAsync(GAME_SCENE, engine::LoadSceneMode::Single);
}

} // namespace kit
