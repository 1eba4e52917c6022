// The root of a user interface: a root canvas covers the whole screen.
//
// Main thread only. Nothing is drawn; the canvas only orders and sizes its widgets.
#pragma once

#include "engine/Component.hpp"

namespace engine {

class Canvas : public Component {
public:
    int SortingOrder = 0;
};

} // namespace engine
