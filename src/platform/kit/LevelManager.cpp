/*
 * Takes a level from its preparation to its result. `SetGameStatus` is the single place where the
 * status changes, and it does the work of entering a status before it tells the listeners.
 * `Update` moves the status on frame by frame: from PrepareGame to Playing, through the board's
 * waves until the moves are used up, then after a pause to Win or GameOver. `m_wait` is one
 * countdown shared by the waves and that pause. The target, the background and the saved progress
 * all read `currentLevel`, so it must be set before PrepareGame is entered.
 */
#include "platform/kit/LevelManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/Sounds.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <fmt/format.h>

namespace kit {

// The table follows the enum's numbers, so a new status needs its name at the same index. A
// negative value turns into a huge index in the cast and also gives "Unknown".
const char* GameStateName(GameState state) {
    static constexpr std::array NAMES = {
        "Map",     "PrepareGame",  "RegenLevel",     "Tutorial",       "Pause",
        "Playing", "PreFailed",    "GameOver",       "ChangeSubLevel", "PreWinAnimations",
        "Win",     "WaitForPopup", "WaitAfterClose", "BlockedGame",    "BombFailed"};
    const auto index = static_cast<std::size_t>(state);
    return index < NAMES.size() ? NAMES[index] : "Unknown";
}

namespace {

void Open(const engine::Ref<KitMenu>& menu) {
    if (menu) {
        menu->Open();
    }
}

// Closing a menu also switches the map's movement flag on, so one that isn't showing is left
// alone.
void Close(const engine::Ref<KitMenu>& menu) {
    if (menu && menu->GetGameObject()->ActiveSelf()) {
        menu->Close();
    }
}

} // namespace

// Rises by 50 a level from 500: level 1 asks for 500, level 4 for 650, and from level 31 on it
// stays at 2000. A level below 1 counts as level 1.
int LevelManager::TargetScore(int level) {
    constexpr int FIRST = 500;
    constexpr int RISE = 50;
    constexpr int MOST = 2000;
    return std::min(FIRST + RISE * (std::max(level, 1) - 1), MOST);
}

int LevelManager::StarsFor(int score, int target) {
    if (score >= 2 * target) {
        return 3;
    }
    // One and a half times the target in whole numbers: for a target of 500, 750 points give 1500
    // >= 1500 and two stars, 749 give 1498 and one.
    if (2 * score >= 3 * target) {
        return 2;
    }
    return score >= target ? 1 : 0;
}

std::string LevelManager::StarsKey(int level) {
    return fmt::format("Level.{:03}.StarsCount", level);
}

void LevelManager::Start() {
    // A level prepared before the first frame (right after the scene loaded) stays prepared.
    if (!m_statusSet) {
        // The status is Map already, so this raises no `GameStatusChanged`; it is needed to set
        // the cameras and map objects and to announce the orientation.
        SetGameStatus(GameState::Map);
    }
}

void LevelManager::SetGameStatus(GameState state) {
    const bool changed = state != m_gameStatus;
    m_gameStatus = state;
    m_statusSet = true;
    ShowCamera(state);
    if (state == GameState::PrepareGame) {
        // A new board, which searches for its possible matches as it is drawn.
        ++m_possibleMatchSearches;
        // Replaces the board of the level before, which stays in place after a return to the map
        // until this point.
        m_board.emplace(BOARD_SIZE, BOARD_SIZE,
                        static_cast<std::uint32_t>(engine::Random::Range(0, INT_MAX)));
        m_movesLeft = MOVES;
        m_score = 0;
        m_target = TargetScore(currentLevel);
        m_wait = 0;
        if (bgParallaxController) {
            bgParallaxController->ActivateBackGround(currentLevel);
        } else {
            engine::Log::Error("kit: the level manager has no level background to show");
        }
        LevelPrepared.Invoke(currentLevel);
    }
    if (state == GameState::Win) {
        RecordWin();
        Open(winMenu);
    } else if (state == GameState::GameOver) {
        engine::Log::Info(fmt::format("kit: level {} lost with {} points", currentLevel, m_score));
        if (currencyManager) {
            currencyManager->SpendLives(1);
        }
        Open(failedMenu);
    } else if (state == GameState::Map) {
        for (const engine::Ref<KitMenu>* menu : {&winMenu, &failedMenu, &leaveMenu}) {
            Close(*menu);
        }
    }
    if (state == GameState::Map || state == GameState::PrepareGame) {
        MapCamera::OrientationChanged.Invoke(MapCamera::CurrentOrientation());
    }
    // Entering the same status again repeats the work above, such as a new board for PrepareGame,
    // but isn't announced as a change.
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
    for (const auto& object : mapObjects) {
        if (object && object->ActiveSelf() != onMap) {
            object->SetActive(onMap);
        }
    }
}

void LevelManager::Update() {
    m_wait -= engine::Time::DeltaTime();
    switch (m_gameStatus) {
    case GameState::PrepareGame:
        SetGameStatus(GameState::Playing);
        break;
    case GameState::Playing:
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
            // A second press answers the question as "stay".
            const bool asking = leaveMenu && leaveMenu->GetGameObject()->ActiveSelf();
            asking ? Close(leaveMenu) : Open(leaveMenu);
        }
        // Waves come before the check of the moves, so the last move's waves are all scored before
        // the level is judged. They also go on while the leave menu is open.
        if (m_board && m_board->Resolving()) {
            if (m_wait <= 0) {
                const Board::Wave wave = m_board->Step();
                if (wave.cleared > 0) {
                    m_score += wave.points;
                    Sounds::PlayMatch(wave.combo);
                }
                m_wait = WAVE_SECONDS;
            }
        } else if (m_movesLeft <= 0) {
            EndLevel(m_score >= m_target);
        }
        break;
    case GameState::PreWinAnimations:
    case GameState::PreFailed:
        if (m_wait <= 0) {
            SetGameStatus(m_gameStatus == GameState::PreWinAnimations ? GameState::Win
                                                                      : GameState::GameOver);
        }
        break;
    case GameState::Win:
    case GameState::GameOver:
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
            ReturnToMap();
        }
        break;
    default:
        break;
    }
}

bool LevelManager::TakesMoves() const {
    return m_gameStatus == GameState::Playing && m_board && !m_board->Resolving() &&
           m_movesLeft > 0 && !(leaveMenu && leaveMenu->GetGameObject()->ActiveSelf());
}

// `TakesMoves` is asked first: it makes sure that there is a board to call and a move left to
// spend, so the count can't fall below zero. A swap the board refuses costs nothing.
bool LevelManager::Swap(Board::Cell a, Board::Cell b) {
    if (!TakesMoves() || !m_board->Swap(a, b)) {
        return false;
    }
    --m_movesLeft;
    // The swap shows for a moment before its lines clear.
    m_wait = WAVE_SECONDS;
    return true;
}

void LevelManager::WinLevel() {
    if (m_gameStatus == GameState::Playing) {
        // Raising the score to the target keeps the win worth at least one star in `StarsFor`.
        m_score = std::max(m_score, m_target);
        m_movesLeft = 0;
        EndLevel(true);
    }
}

// The loss holds even if the score has reached the target, since `EndLevel` goes by its argument
// and not by the score.
void LevelManager::LoseLevel() {
    if (m_gameStatus == GameState::Playing) {
        m_movesLeft = 0;
        EndLevel(false);
    }
}

void LevelManager::LeaveLevel() {
    if (m_gameStatus == GameState::Playing) {
        EndLevel(false);
    }
}

void LevelManager::ReturnToMap() {
    if (m_gameStatus == GameState::Win || m_gameStatus == GameState::GameOver) {
        SetGameStatus(GameState::Map);
    }
}

// Once Playing is left, `Update` no longer steps the board, so waves still due when a level is
// ended early are neither shown nor scored.
void LevelManager::EndLevel(bool won) {
    Close(leaveMenu);
    m_wait = RESULT_SECONDS;
    SetGameStatus(won ? GameState::PreWinAnimations : GameState::PreFailed);
}

void LevelManager::RecordWin() {
    using engine::PlayerPrefs;
    m_stars = StarsFor(m_score, m_target);
    const std::string starsKey = StarsKey(currentLevel);
    // Keeps the best result: a replay won with one star leaves a stored three as it is.
    PlayerPrefs::SetInt(starsKey, std::max(PlayerPrefs::GetInt(starsKey), m_stars));
    // The next level opens; winning an earlier one again changes neither.
    const int next = currentLevel + 1;
    for (const char* key : {REACHED_LEVEL_KEY, OPEN_LEVEL_KEY}) {
        // Winning level 3 raises a stored 3 to 4, while a stored 8 stays.
        if (PlayerPrefs::GetInt(key) < next) {
            PlayerPrefs::SetInt(key, next);
        }
    }
    PlayerPrefs::Save();
    engine::Log::Info(fmt::format("kit: level {} won with {} points, {} of 3 stars", currentLevel,
                                  m_score, m_stars));
}

void LevelManager::PrepareLevel(int level) {
    currentLevel = level;
    SetGameStatus(GameState::PrepareGame);
}

} // namespace kit
