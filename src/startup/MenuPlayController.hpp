// Sits on the kit's level-start menu and covers its power-ups for the first three levels, while
// the player is still learning the game.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"

#include <string>

class MenuPlayController : public engine::Component {
public:
    engine::Ref<engine::GameObject> blockPowerUp;
    engine::Ref<engine::Text> levelText;

    // Whether a label names a level whose power-ups stay covered: exactly "1", "2" or "3".
    static bool BlocksPowerUps(const std::string& label);

protected:
    void Update() override;
};
