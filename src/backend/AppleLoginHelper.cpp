/*
 * Stores the answer as the integer 1 or 0 in the player preferences and flushes it with each
 * write.
 */
#include "backend/AppleLoginHelper.hpp"

#include "engine/PlayerPrefs.hpp"

bool AppleLoginHelper::CanLoginAtSplash() {
    using engine::PlayerPrefs;
    return PlayerPrefs::HasKey(Key) && PlayerPrefs::GetInt(Key, 0) != 0;
}

void AppleLoginHelper::SetCanLoginAtSplash(bool value) {
    engine::PlayerPrefs::SetInt(Key, value ? 1 : 0);
    engine::PlayerPrefs::Save();
}
