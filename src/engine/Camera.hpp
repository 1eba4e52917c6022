// A camera: which stretch of the world a view shows. It holds its settings; the position is its
// object's transform, the view centred on its x and y. The screen shows the world through one
// camera at a time: the enabled one, on an active object, with the highest depth.
//
// Main thread only. Not supported: perspective, rotation, culling, viewports, render targets,
// several cameras drawn over each other.
#pragma once

#include "engine/Component.hpp"

namespace engine {

class Camera : public Component {
public:
    // Half the height of the view, in world units.
    float OrthographicSize = 5;
    // Among the enabled cameras, the one with the highest depth shows the world.
    float Depth = 0;

    // The camera that shows the world now: the highest depth among the enabled cameras of the
    // loaded scenes, the first in scene and hierarchy order among equals; null when none is.
    static const Camera* Showing();
};

} // namespace engine
