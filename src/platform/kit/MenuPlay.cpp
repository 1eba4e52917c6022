/*
 * Carries the chosen level from Open to Play through m_level, closing the menu before the level is
 * prepared.
 */
#include "platform/kit/MenuPlay.hpp"

#include <string>

namespace kit {

void MenuPlay::Open(int level) {
    m_level = level;
    if (levelText) {
        levelText->SetText(std::to_string(level));
    }
    KitMenu::Open();
}

void MenuPlay::Play() {
    const int level = m_level;
    Close();
    if (levelManager) {
        levelManager->PrepareLevel(level);
    }
}

} // namespace kit
