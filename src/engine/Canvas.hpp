// The root of a user interface: a root canvas covers the whole screen and decides, by its
// sorting order, which interface is drawn over which.
//
// Main thread only. Nothing is drawn; the canvas only orders and sizes its widgets. A canvas
// inside another is an ordinary part of the outer one: only the outermost one's order counts.
#pragma once

#include "engine/Component.hpp"
#include "engine/Tracked.hpp"

namespace engine {

class Canvas : public Component {
public:
    Tracked<int> SortingOrder{this, 0};

    // The outermost canvas on `node` or above it, the one that decides where it is drawn; null
    // when there is none.
    static const Canvas* RootOf(const Transform* node);
};

} // namespace engine
