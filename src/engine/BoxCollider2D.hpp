// The area of a world object that takes the pointer: a rectangle of `Size` world units centred
// `Offset` from the object's world position, scaled by its world scale. The event system tries
// the world's colliders, through the camera that shows the world, where no interface object
// takes the pointer.
//
// Main thread only. Holds data. Not supported: rotation, other shapes, physics.
#pragma once

#include "engine/Component.hpp"
#include "engine/Vector.hpp"

namespace engine {

class BoxCollider2D : public Component {
public:
    Vector2 Size{1, 1};
    Vector2 Offset;

    // Whether the world point lies in the rectangle.
    bool Contains(Vector2 worldPoint) const;
};

} // namespace engine
