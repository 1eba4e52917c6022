// The camera over the level map: the player drags it up and down the map. Also watches the
// screen and raises OrientationChanged when it turns.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace kit {

enum class Orientation { Portrait, Landscape };

class MapCamera : public engine::Component {
public:
    // Stops every map camera from scrolling, for example while something is shown over the map.
    inline static bool DragBlocked = false;
    // Raised once per turn, with the orientation the screen has turned to.
    inline static engine::Event<Orientation> OrientationChanged;

    // The orientation of the screen as it is now; a square screen counts as portrait.
    static Orientation CurrentOrientation();

    // Moves the camera along the map by `distance`, unless dragging is blocked or a menu is
    // over the map. Returns whether it moved.
    bool Drag(float distance);

protected:
    void Start() override;
    void Update() override;

private:
    Orientation m_orientation = Orientation::Portrait;
};

} // namespace kit
