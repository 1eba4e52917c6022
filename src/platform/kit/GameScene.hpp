// The kit's "game" scene: the level map with its camera, the level manager, the currency and
// lives manager, and the level-start menu. The integrating program registers it under "game".
//
// Main thread only.
#pragma once

namespace engine {
class Scene;
}

namespace kit {

constexpr int LEVEL_COUNT = 30;

// Root objects: "Map" (children "MapCamera" and "Levels" with "Level1".."Level30", each a
// button opening the menu for its level), "LevelManager", "CurrencyManager" and "Canvas"
// (child "MenuPlay", inactive, with "LevelText", "PlayButton" and "CloseButton").
void BuildGameScene(engine::Scene& scene);

} // namespace kit
