/*
 * Opens the level-start menu for a chosen level and, on play, either refuses for lack of lives or
 * closes and hands the level on.
 */
#include "platform/kit/MenuPlay.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

#include <string>

namespace kit {

void MenuPlay::Open(int level) {
    m_level = level;
    if (levelText) {
        levelText->SetText(std::to_string(level));
    }
    if (warning) {
        warning->GetGameObject()->SetActive(false);
    }
    // Qualified because Open(int) hides the base class's Open, which does the actual opening.
    KitMenu::Open();
}

void MenuPlay::Play() {
    if (currencyManager && currencyManager->Lives() <= 0) {
        engine::Log::Info("kit: no life left to play level " + std::to_string(m_level));
        if (warning) {
            warning->SetId(LocalizedText::NOT_ENOUGH_LIVES);
            warning->GetGameObject()->SetActive(true);
        }
        return;
    }
    const int level = m_level;
    Close();
    if (levelManager) {
        levelManager->PrepareLevel(level);
    }
}

} // namespace kit
