#include "platform/kit/LevelManager.hpp"

#include "engine/Log.hpp"
#include "platform/kit/MapCamera.hpp"

namespace kit {

void LevelManager::Start() {
    SetGameStatus(GameState::Map);
}

void LevelManager::SetGameStatus(GameState state) {
    m_gameStatus = state;
    if (state == GameState::PrepareGame) {
        // The board's search for possible matches: the stand-in has no board, so it only counts.
        ++m_possibleMatchSearches;
        if (bgParallaxController) {
            bgParallaxController->ActivateBackGround(currentLevel);
        } else {
            engine::Log::Error("kit: the level manager has no level background to show");
        }
        LevelPrepared.Invoke(currentLevel);
    }
    if (state == GameState::Map || state == GameState::PrepareGame) {
        MapCamera::OrientationChanged.Invoke(MapCamera::CurrentOrientation());
    }
}

void LevelManager::PrepareLevel(int level) {
    currentLevel = level;
    SetGameStatus(GameState::PrepareGame);
}

} // namespace kit
