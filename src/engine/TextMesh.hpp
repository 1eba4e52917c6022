// A text in the world: one or more lines centred on its object's world position, in a bold
// sans-serif face, a line `CharacterSize` world units high (times the object's world y scale),
// in a colour, with an optional outline around the letters. Sorted with the sprites in the world
// by `SortingOrder`.
//
// Main thread only. Holds data; the renderer draws it through the showing camera. Not
// supported: rotation, anchors other than the centre, rich text, a choice of font.
#pragma once

#include "engine/Component.hpp"
#include "engine/Image.hpp"

#include <string>

namespace engine {

class TextMesh : public Component {
public:
    std::string text;
    float CharacterSize = 1;
    engine::Color Color;
    // In world units; 0 draws no outline.
    float OutlineWidth = 0;
    engine::Color OutlineColor{0, 0, 0, 1};
    int SortingOrder = 0;
};

} // namespace engine
