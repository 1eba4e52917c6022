// The camera over the level map: the player drags it up and down the map. Also watches the
// screen and raises OrientationChanged when it turns.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Screen.hpp"

namespace kit {

class MapCamera : public engine::Component {
public:
    // Stops every map camera from scrolling, for example while something is shown over the map.
    inline static bool DragBlocked = false;
    // Raised once per turn, with the orientation the screen has turned to: portrait when it
    // became taller than wide, landscape left when it became wider than tall.
    inline static engine::Event<engine::ScreenOrientation> OrientationChanged;

    // The orientation of the screen's shape as it is now; a square screen counts as portrait.
    static engine::ScreenOrientation CurrentOrientation();

    // Moves the camera along the map by `distance`, unless dragging is blocked or a menu is
    // over the map. Returns whether it moved.
    bool Drag(float distance);

protected:
    void Start() override;
    void Update() override;

private:
    engine::ScreenOrientation m_orientation = engine::ScreenOrientation::Portrait;
};

} // namespace kit
