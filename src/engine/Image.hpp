// An image widget: shows a sprite (part of a texture) tinted by a colour; the colour's alpha is
// what fades use. The sprite fills the widget's rectangle, or with `preserveAspect` keeps its own
// shape, as large as fits the rectangle and centred in it.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Sprite.hpp"

#include <memory>

namespace engine {

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    friend bool operator==(Color, Color) = default;
};

class Image : public Component {
public:
    std::shared_ptr<engine::Sprite> sprite;
    engine::Color Color;
    bool preserveAspect = false;
};

} // namespace engine
