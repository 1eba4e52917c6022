// The level-start menu: opened from the map with the chosen level, it shows the level's number
// and starts that level, unless the player has no life left: then it says so and stays.
//
// Main thread only.
#pragma once

#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/LocalizedText.hpp"

namespace kit {

class MenuPlay : public KitMenu {
public:
    engine::Ref<engine::Text> levelText;
    engine::Ref<LevelManager> levelManager;
    // Whose lives a level needs; without one every level starts.
    engine::Ref<CurrencyManager> currencyManager;
    // Hidden when the menu opens; shown with the lack of lives.
    engine::Ref<LocalizedText> warning;

    // Shows the menu with `level` as its label, the number alone ("7").
    void Open(int level);
    // Closes the menu and prepares the shown level; without a life, shows the warning instead.
    void Play();

    int Level() const { return m_level; }

private:
    int m_level = 0;
};

} // namespace kit
