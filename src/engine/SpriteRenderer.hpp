// A sprite in the world: drawn at its object's world position and scale, the sprite's pivot on
// that point, the sprite's pixels over its pixels per unit wide and high, tinted by a colour.
// Drawables lower in sorting order are drawn first (under), equals in scene and hierarchy order.
//
// Main thread only. Holds data; the renderer draws it through the showing camera. A sprite
// without a texture (or a DXT1 one) draws nothing. Not supported: rotation, flipping, negative
// scales, materials, sorting layers, draw modes (tiled or sliced).
#pragma once

#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Sprite.hpp"

#include <memory>

namespace engine {

class SpriteRenderer : public Component {
public:
    std::shared_ptr<engine::Sprite> sprite;
    engine::Color Color;
    int SortingOrder = 0;
};

} // namespace engine
