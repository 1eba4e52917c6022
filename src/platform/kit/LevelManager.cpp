/*
 * Runs the game's status and tells the rest of the kit about it. PrepareLevel and Start both go
 * through SetGameStatus, which stores the status and switches the cameras before it raises any
 * event, so listeners already see the new state. GameStatusChanged comes last, after the work of
 * preparing a level.
 */
#include "platform/kit/LevelManager.hpp"

#include "engine/Log.hpp"
#include "platform/kit/MapCamera.hpp"

#include <array>

namespace kit {

const char* GameStateName(GameState state) {
    static constexpr std::array NAMES = {
        "Map",     "PrepareGame",  "RegenLevel",     "Tutorial",       "Pause",
        "Playing", "PreFailed",    "GameOver",       "ChangeSubLevel", "PreWinAnimations",
        "Win",     "WaitForPopup", "WaitAfterClose", "BlockedGame",    "BombFailed"};
    // The names follow the enum's order from 0. A negative value wraps to a huge index and so also
    // gives "Unknown".
    const auto index = static_cast<std::size_t>(state);
    return index < NAMES.size() ? NAMES[index] : "Unknown";
}

void LevelManager::Start() {
    // A level prepared before the first frame (right after the scene loaded) stays prepared.
    if (!m_statusSet) {
        SetGameStatus(GameState::Map);
    }
}

void LevelManager::SetGameStatus(GameState state) {
    // Taken before the status is overwritten. Entering PrepareGame twice in a row prepares the
    // level twice but raises GameStatusChanged once; a first Map raises none, being the initial
    // value.
    const bool changed = state != m_gameStatus;
    m_gameStatus = state;
    m_statusSet = true;
    ShowCamera(state);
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
    if (changed) {
        GameStatusChanged.Invoke(*this, state);
    }
}

void LevelManager::ShowCamera(GameState state) {
    const bool onMap = state == GameState::Map;
    if (mapCamera) {
        mapCamera->SetEnabled(onMap);
    }
    if (levelCamera) {
        levelCamera->SetEnabled(!onMap);
    }
}

void LevelManager::PrepareLevel(int level) {
    currentLevel = level;
    SetGameStatus(GameState::PrepareGame);
}

} // namespace kit
