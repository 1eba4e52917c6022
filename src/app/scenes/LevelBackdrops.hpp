// The pictures of the level backgrounds, one look per band of levels: a sky gradient, a sun or
// a moon in its glow, clouds or stars, and two rows of hills, as world sprites drawn from the
// engine's shapes. Each covers the level camera's view on a phone held either way, with room for
// the camera's drift.
#pragma once

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace app {

// The level camera drifts at most this far from its rest point, in world units.
constexpr float LEVEL_DRIFT = 0.6f;

// Adds the picture of band `band` (0 the first levels; looks repeat after the last) under
// `background`, centred on it.
void DrawLevelBackdrop(engine::Scene& scene, engine::GameObject* background, int band);

} // namespace app
