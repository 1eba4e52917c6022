/*
 * Holds the gem and life counts, saves them to PlayerPrefs and tells an optional listener about
 * changes. Awake loads the counts and creates the listener. The operations that add or spend
 * compute a target within range and pass it to ChangeGems or ChangeLives, which ignore a zero
 * difference, store, save and then notify.
 */
#include "platform/kit/CurrencyManager.hpp"

#include "engine/PlayerPrefs.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kit {
namespace {

// Adds in 64 bits so the sum cannot overflow: 2147483647 + 5 gives 2147483652, which is clamped
// back to 2147483647.
int SaturatingAdd(int count, int amount) {
    const std::int64_t sum = std::int64_t{count} + amount;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

void CurrencyManager::SetListenerFactory(ListenerFactory factory) {
    m_listenerFactory = std::move(factory);
}

void CurrencyManager::Awake() {
    m_gems = std::max(0, engine::PlayerPrefs::GetInt(GEMS_KEY, 0));
    // A stored count outside the range would make the next capped change look like a loss.
    m_lives = std::clamp(engine::PlayerPrefs::GetInt(LIVES_KEY, 0), 0, MAX_LIVES);
    // The counts are loaded first, so they are in place when OnCreated runs.
    if (m_listenerFactory) {
        m_listener = m_listenerFactory();
    }
    if (m_listener) {
        m_listener->OnCreated();
    }
}

void CurrencyManager::Start() {
    if (m_listener) {
        m_listener->OnFirstFrame();
    }
}

void CurrencyManager::OnDisable() {
    PersistLives();
}

void CurrencyManager::OnApplicationPause(bool paused) {
    if (paused) {
        PersistLives();
    }
}

void CurrencyManager::OnApplicationQuit() {
    PersistLives();
}

void CurrencyManager::AddGems(int amount) {
    if (amount > 0) {
        ChangeGems(SaturatingAdd(m_gems, amount));
    }
}

void CurrencyManager::ShowGemsReward(int amount) {
    AddGems(amount);
}

bool CurrencyManager::SpendGems(int amount) {
    // All or nothing: with 10 gems, spending 11 changes nothing, while spending 10 leaves 0.
    if (amount <= 0 || amount > m_gems) {
        return false;
    }
    ChangeGems(m_gems - amount);
    return true;
}

void CurrencyManager::AddLives(int amount) {
    if (amount > 0) {
        ChangeLives(std::min(SaturatingAdd(m_lives, amount), MAX_LIVES));
    }
}

void CurrencyManager::SpendLives(int amount) {
    if (amount > 0 && m_lives > 0) {
        // Takes what there is: with 1 life, spending 3 leaves 0 and the listener hears -1.
        ChangeLives(std::max(m_lives - amount, 0));
    }
}

void CurrencyManager::RestoreLives() {
    ChangeLives(MAX_LIVES);
}

void CurrencyManager::ChangeGems(int to) {
    const int applied = to - m_gems;
    if (applied == 0) {
        return;
    }
    m_gems = to;
    engine::PlayerPrefs::SetInt(GEMS_KEY, m_gems);
    engine::PlayerPrefs::Save();
    // Told after saving, so the new count is already stored when the listener runs.
    if (m_listener) {
        m_listener->OnGemsChanged(applied);
    }
}

void CurrencyManager::ChangeLives(int to) {
    const int applied = to - m_lives;
    if (applied == 0) {
        return;
    }
    m_lives = to;
    PersistLives();
    if (m_listener) {
        m_listener->OnLivesChanged(applied);
    }
}

void CurrencyManager::PersistLives() {
    engine::PlayerPrefs::SetInt(LIVES_KEY, m_lives);
    engine::PlayerPrefs::Save();
}

} // namespace kit
