// The level manager: which level is current and what the game is doing with it. A level is
// played on a board (`Board`) drawn from the engine's seeded random numbers, in a number of moves
// towards a target score; the statuses run PrepareGame, Playing, then, once the moves are used
// up, PreWinAnimations and Win at the target or above, PreFailed and GameOver below it. A win
// writes the kit's progress keys; a loss spends a life through the currency manager. The back key
// during a level asks whether to leave it, and leaving is a loss.
//
// Main thread only. Entering the map or a level (the status Map or PrepareGame) raises
// `MapCamera::OrientationChanged` with the screen's current orientation, so that whatever follows
// it starts from the right value. The status also says which camera shows the world: the map's
// in the Map status, the level's in every other. Not supported: pausing, boosters on the board,
// levels of other goals than a score.
#pragma once

#include "engine/Camera.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "platform/kit/Board.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LevelBackground.hpp"

#include <optional>
#include <string>
#include <vector>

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

    static constexpr int BOARD_SIZE = 7; // columns and rows
    static constexpr int MOVES = 20;
    // Between two waves of a move, and from the last move to the level's result, in seconds of
    // game time: long enough to see each wave and hear its sound.
    static constexpr double WAVE_SECONDS = 0.3;
    static constexpr double RESULT_SECONDS = 1.0;

    // The score a level asks for; one star at it, two at one and a half times it, three at twice.
    static int TargetScore(int level);
    static int StarsFor(int score, int target);
    // The kit's key of a level's stars: "Level.007.StarsCount".
    static std::string StarsKey(int level);
    static constexpr const char* REACHED_LEVEL_KEY = "ReachedLevel";
    static constexpr const char* OPEN_LEVEL_KEY = "OpenLevel";

    int currentLevel = 1;
    // Shows the current level's background each time a level is prepared. Must be set in the
    // scene; without it a level is prepared with an error line and no background change.
    engine::Ref<LevelBackground> bgParallaxController;
    // Enabled in the Map status, the other one disabled; either may be left unset.
    engine::Ref<engine::Camera> mapCamera;
    // Enabled in every status but Map.
    engine::Ref<engine::Camera> levelCamera;
    // Active only in the Map status: the map's own widgets, and what answers the back key there.
    std::vector<engine::Ref<engine::GameObject>> mapObjects;
    // Spends a life at each loss; without one a loss spends nothing.
    engine::Ref<CurrencyManager> currencyManager;
    // Opened at Win and at GameOver; their buttons return to the map.
    engine::Ref<KitMenu> winMenu;
    engine::Ref<KitMenu> failedMenu;
    // Opened by the back key during a level.
    engine::Ref<KitMenu> leaveMenu;

    GameState GetGameStatus() const { return m_gameStatus; }
    // PrepareGame searches for possible matches, shows the current level's background, then
    // prepares the game (LevelPrepared); no other status touches the background.
    void SetGameStatus(GameState state);

    // Makes `level` current and enters PrepareGame, with a new board and all the moves; Playing
    // follows on the next frame.
    void PrepareLevel(int level);

    // The board of the level prepared last; null before any.
    const Board* GetBoard() const { return m_board ? &*m_board : nullptr; }
    int MovesLeft() const { return m_movesLeft; }
    int Score() const { return m_score; }
    int Target() const { return m_target; }
    // Of the level won last.
    int Stars() const { return m_stars; }
    // Whether the player can move: Playing, the board still and no menu open.
    bool TakesMoves() const;

    // A move: taken (true) only while the player can move and the board takes the swap; it
    // spends a move, and its waves follow over the next frames.
    bool Swap(Board::Cell a, Board::Cell b);
    // End the level in play at once, as if its moves had run out (none left) with the target
    // reached (its score raised to the target if below it) or not.
    void WinLevel();
    void LoseLevel();
    // Leaving the level in play (the leave menu's "Sair") is a loss, its moves left kept.
    void LeaveLevel();
    // From a result (the result menus' button) back to the map.
    void ReturnToMap();

    // How many times the search for possible matches has run.
    int PossibleMatchSearches() const { return m_possibleMatchSearches; }

protected:
    // The game scene opens on the map, unless a status was set before its first frame.
    void Start() override;
    void Update() override;

private:
    void ShowCamera(GameState state);
    void EndLevel(bool won);
    void RecordWin();

    GameState m_gameStatus = GameState::Map;
    bool m_statusSet = false;
    int m_possibleMatchSearches = 0;
    std::optional<Board> m_board;
    int m_movesLeft = 0;
    int m_score = 0;
    int m_target = 0;
    int m_stars = 0;
    // Game time left before the next wave, or before the result of a level's end.
    double m_wait = 0;
};

} // namespace kit
