// The menu of a level's result, won or lost: each time it opens it shows the level manager's
// score, for a win its stars filled, for a loss whether the moves ran out. Its button returns to
// the map.
//
// Main thread only.
#pragma once

#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LevelManager.hpp"

#include <array>

namespace kit {

class ResultMenu : public KitMenu {
public:
    static constexpr int STAR_COUNT = 3;

    engine::Ref<LevelManager> levelManager;
    engine::Ref<engine::Text> score;
    // Left empty on the menu of a loss.
    std::array<engine::Ref<engine::Image>, STAR_COUNT> stars;
    // Shown only when no move is left: a level left before is lost all the same.
    engine::Ref<engine::GameObject> outOfMoves;

protected:
    void OnEnable() override;
};

} // namespace kit
