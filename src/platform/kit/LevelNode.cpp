/*
 * Colours a level's button on the map from the saved progress. `Refresh` reads the level's look
 * and stars from the player prefs and applies them to whichever pictures are set. It runs when the
 * node is enabled and at each change to the Map status, by which time a win has already been
 * saved.
 */
#include "platform/kit/LevelNode.hpp"

#include "engine/PlayerPrefs.hpp"
#include "platform/kit/LevelManager.hpp"

#include <algorithm>

namespace kit {
namespace {

// The renderer's palette: orange for what was played, the night's blues for the rest.
constexpr engine::Color ORANGE{0.965f, 0.55f, 0.12f, 1};
constexpr engine::Color LIGHT_ORANGE{1, 0.78f, 0.35f, 1};
constexpr engine::Color WHITE{1, 1, 1, 1};
constexpr engine::Color OPEN_BLUE{0.27f, 0.45f, 0.85f, 1};
constexpr engine::Color LOCKED_BLUE{0.13f, 0.22f, 0.47f, 1};
constexpr engine::Color LOCKED_RIM{0.24f, 0.33f, 0.58f, 1};
constexpr engine::Color LOCKED_NUMBER{0.55f, 0.62f, 0.8f, 1};
constexpr engine::Color GOLD{1, 0.84f, 0.2f, 1};
constexpr engine::Color EMPTY_STAR{0.32f, 0.38f, 0.62f, 1};
constexpr engine::Color WARM_OUTLINE{0.35f, 0.16f, 0.02f, 0.9f};
constexpr engine::Color COLD_OUTLINE{0.05f, 0.08f, 0.2f, 0.9f};

} // namespace

// With 4 reached and 6 open, level 3 is Played, 4 is Current, 5 and 6 are Open and 7 is Locked.
// The floor of 1 makes level 1 Current before any win, and `open` never falls behind `reached`.
LevelNode::Look LevelNode::LookOf(int level) {
    const int reached = std::max(1, engine::PlayerPrefs::GetInt(LevelManager::REACHED_LEVEL_KEY));
    const int open = std::max(reached, engine::PlayerPrefs::GetInt(LevelManager::OPEN_LEVEL_KEY));
    if (level < reached) {
        return Look::Played;
    }
    if (level == reached) {
        return Look::Current;
    }
    return level <= open ? Look::Open : Look::Locked;
}

int LevelNode::StarsOf(int level) {
    return std::clamp(engine::PlayerPrefs::GetInt(LevelManager::StarsKey(level)), 0, STAR_COUNT);
}

// Refreshes at once because status changes were missed while the node was disabled.
void LevelNode::OnEnable() {
    Refresh();
    m_listener =
        LevelManager::GameStatusChanged.AddListener([this](LevelManager&, GameState state) {
            if (state == GameState::Map) {
                Refresh();
            }
        });
}

// The listener holds a bare `this`, so it must not outlive the node's enabled time.
void LevelNode::OnDisable() {
    LevelManager::GameStatusChanged.RemoveListener(m_listener);
    m_listener = 0;
}

void LevelNode::Refresh() {
    m_look = LookOf(level);
    // A locked level counts no stars, even if some are saved for it.
    m_filledStars = m_look == Look::Locked ? 0 : StarsOf(level);
    const bool locked = m_look == Look::Locked;
    const bool played = m_look == Look::Played;
    if (rim) {
        rim->Color = locked ? LOCKED_RIM : played ? LIGHT_ORANGE : WHITE;
    }
    if (face) {
        face->Color = locked ? LOCKED_BLUE : m_look == Look::Open ? OPEN_BLUE : ORANGE;
    }
    if (halo) {
        halo->SetEnabled(m_look == Look::Current);
    }
    if (number) {
        number->Color = locked ? LOCKED_NUMBER : WHITE;
        number->OutlineColor =
            m_look == Look::Played || m_look == Look::Current ? WARM_OUTLINE : COLD_OUTLINE;
    }
    if (padlock) {
        padlock->SetActive(locked);
    }
    for (int i = 0; i < STAR_COUNT; ++i) {
        if (const auto& star = stars[static_cast<std::size_t>(i)]) {
            star->SetEnabled(!locked);
            // Stars fill from the first: with two earned, indexes 0 and 1 are gold and 2 is empty.
            star->Color = i < m_filledStars ? GOLD : EMPTY_STAR;
        }
    }
}

} // namespace kit
