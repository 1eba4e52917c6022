// The level manager: which level is current and what the game is doing with it.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace kit {

enum class GameState {
    Map,
    PrepareGame,
    WaitForPopup,
    PrepareBoosters,
    Playing,
    Highscore,
    GameOver,
    Pause,
    PreWinAnimations,
    Win,
    WaitAfterClose,
    BlockedGame,
    Tutorial,
};

class LevelManager : public engine::Component {
public:
    // Raised with the level's number each time any level manager prepares a level.
    inline static engine::Event<int> LevelPrepared;

    int currentLevel = 1;

    GameState GetGameStatus() const { return m_gameStatus; }
    void SetGameStatus(GameState state) { m_gameStatus = state; }

    // Makes `level` current, enters PrepareGame, then raises LevelPrepared.
    void PrepareLevel(int level);

private:
    GameState m_gameStatus = GameState::Map;
};

} // namespace kit
