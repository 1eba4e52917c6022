// A camera: what part of the world a view shows. Headless, it only holds its settings; the
// position is its object's transform.
//
// Main thread only. Not supported: perspective, culling, render targets.
#pragma once

#include "engine/Component.hpp"

namespace engine {

class Camera : public Component {
public:
    // Half the height of the view, in world units.
    float OrthographicSize = 5;
};

} // namespace engine
