// The player's gems and lives, kept in the persistent store under "Gems" and "Lifes".
//
// Main thread only. Every change is written and flushed at once and reported to the manager's
// listener with the change actually applied to the count, so that an integration can follow
// the counts without knowing how the kit caps them.
#pragma once

#include "engine/Component.hpp"

#include <functional>
#include <memory>

namespace kit {

// What an integration hears from one currency manager, for that manager's whole life.
class ICurrencyListener {
public:
    virtual ~ICurrencyListener() = default;
    // When the manager is created (its Awake), with the counts already loaded.
    virtual void OnCreated() = 0;
    // Before the manager's first frame (its Start).
    virtual void OnFirstFrame() = 0;
    // After a change has been applied and flushed; never called with 0.
    virtual void OnGemsChanged(int appliedDelta) = 0;
    virtual void OnLivesChanged(int appliedDelta) = 0;
};

class CurrencyManager : public engine::Component {
public:
    static constexpr const char* GEMS_KEY = "Gems";
    static constexpr const char* LIVES_KEY = "Lifes";
    static constexpr int MAX_LIVES = 5;

    // Makes the listener of every manager created from now on; an empty factory (the default)
    // leaves managers without one.
    using ListenerFactory = std::function<std::unique_ptr<ICurrencyListener>()>;
    static void SetListenerFactory(ListenerFactory factory);

    int Gems() const { return m_gems; }
    int Lives() const { return m_lives; }

    // Amounts that are not positive change nothing.
    void AddGems(int amount);
    // A reward the player has just been shown is credited like any gain.
    void ShowGemsReward(int amount);
    // Refused (false, nothing changed) when fewer gems are held.
    bool SpendGems(int amount);
    // Up to MAX_LIVES.
    void AddLives(int amount);
    // Only while a life is held; never below 0.
    void SpendLives(int amount);
    void RestoreLives();

    // The engine delivers no pause or quit notice: the program calls these. Both keep the
    // lives count without reporting it.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    void ChangeGems(int to);
    void ChangeLives(int to);
    void PersistLives();

    inline static ListenerFactory m_listenerFactory;

    std::unique_ptr<ICurrencyListener> m_listener;
    int m_gems = 0;
    int m_lives = 0;
};

} // namespace kit
