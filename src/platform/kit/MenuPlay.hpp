// The level-start menu: opened from the map with the chosen level, it shows the level's number
// and starts that level.
//
// Main thread only.
#pragma once

#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LevelManager.hpp"

namespace kit {

class MenuPlay : public KitMenu {
public:
    engine::Ref<engine::Text> levelText;
    engine::Ref<LevelManager> levelManager;

    // Shows the menu with `level` as its label, the number alone ("7").
    void Open(int level);
    // Closes the menu and prepares the shown level.
    void Play();

    int Level() const { return m_level; }

private:
    int m_level = 0;
};

} // namespace kit
