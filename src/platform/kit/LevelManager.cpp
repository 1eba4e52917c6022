#include "platform/kit/LevelManager.hpp"

namespace kit {

void LevelManager::PrepareLevel(int level) {
    currentLevel = level;
    m_gameStatus = GameState::PrepareGame;
    LevelPrepared.Invoke(level);
}

} // namespace kit
