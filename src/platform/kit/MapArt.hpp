// The level map's pictures: the night backdrop with its stars and glows, the dotted path between
// the level nodes, and each node's rim, face, number, stars, padlock and the current level's halo,
// all world sprites and texts drawn from the engine's shapes when the scene is built.
//
// Main thread only, while the "game" scene is built.
#pragma once

#include <vector>

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace kit {

// A level node's width and height in world units (its rim).
constexpr float LEVEL_NODE_SIZE = 0.68f;

// The x of a level's node on the winding path; its y is the level's number.
float LevelX(int level);

// `levels` are the level objects in order, level 1 first, already placed; each gets a LevelNode
// with its pictures as children. The backdrop goes under `map`.
void DrawMap(engine::Scene& scene, engine::GameObject* map,
             const std::vector<engine::GameObject*>& levels);

} // namespace kit
