// The level manager: which level is current and what the game is doing with it.
//
// Main thread only. Entering the map or a level (the status Map or PrepareGame) raises
// `MapCamera::OrientationChanged` with the screen's current orientation, so that whatever follows
// it starts from the right value. The status also says which camera shows the world: the map's
// in the Map status, the level's in every other.
#pragma once

#include "engine/Camera.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "platform/kit/LevelBackground.hpp"

namespace kit {

// The numbers are the kit's: integrations store and compare them.
enum class GameState {
    Map = 0,
    PrepareGame = 1,
    RegenLevel = 2,
    Tutorial = 3,
    Pause = 4,
    Playing = 5,
    PreFailed = 6,
    GameOver = 7,
    ChangeSubLevel = 8,
    PreWinAnimations = 9,
    Win = 10,
    WaitForPopup = 11,
    WaitAfterClose = 12,
    BlockedGame = 13,
    BombFailed = 14,
};

// The status's name as the kit spells it ("Win").
const char* GameStateName(GameState state);

class LevelManager : public engine::Component {
public:
    // Raised with the level's number each time any level manager prepares a level.
    inline static engine::Event<int> LevelPrepared;
    // Raised by any level manager whose game status changes, with the new status.
    inline static engine::Event<LevelManager&, GameState> GameStatusChanged;

    int currentLevel = 1;
    // Shows the current level's background each time a level is prepared. Must be set in the
    // scene; without it a level is prepared with an error line and no background change.
    engine::Ref<LevelBackground> bgParallaxController;
    // Enabled in the Map status, the other one disabled; either may be left unset.
    engine::Ref<engine::Camera> mapCamera;
    // Enabled in every status but Map.
    engine::Ref<engine::Camera> levelCamera;

    GameState GetGameStatus() const { return m_gameStatus; }
    // PrepareGame searches for possible matches, shows the current level's background, then
    // prepares the game (LevelPrepared); no other status touches the background.
    void SetGameStatus(GameState state);

    // Makes `level` current and enters PrepareGame.
    void PrepareLevel(int level);

    // How many times the search for possible matches has run.
    int PossibleMatchSearches() const { return m_possibleMatchSearches; }

protected:
    // The game scene opens on the map, unless a status was set before its first frame.
    void Start() override;

private:
    void ShowCamera(GameState state);

    GameState m_gameStatus = GameState::Map;
    bool m_statusSet = false;
    int m_possibleMatchSearches = 0;
};

} // namespace kit
