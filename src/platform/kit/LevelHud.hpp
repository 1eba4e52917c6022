// The top bar of the level in play: the moves left, the level's target score and the score so
// far, shown in every status but Map.
//
// Main thread only. It sits on an object that stays active, and shows or hides its bar.
#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "platform/kit/LevelManager.hpp"

namespace kit {

class LevelHud : public engine::Component {
public:
    engine::Ref<LevelManager> levelManager;
    engine::Ref<engine::GameObject> bar;
    engine::Ref<engine::Text> moves;
    engine::Ref<engine::Text> target;
    engine::Ref<engine::Text> score;

protected:
    void Update() override;
};

} // namespace kit
