// The level-start menu: opened from the map with the chosen level, it shows the level's number
// and starts that level.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "platform/kit/LevelManager.hpp"

namespace kit {

class MenuPlay : public engine::Component {
public:
    // True while a menu is over the map; the map does not scroll meanwhile.
    inline static bool MenuMovement = false;

    engine::Ref<engine::Text> levelText;
    engine::Ref<LevelManager> levelManager;

    // Shows the menu with `level` as its label, the number alone ("7").
    void Open(int level);
    // Prepares the shown level and closes the menu.
    void Play();
    void Close();

    int Level() const { return m_level; }

private:
    int m_level = 0;
};

} // namespace kit
