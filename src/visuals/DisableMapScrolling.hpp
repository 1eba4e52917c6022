// Tells whether map scrolling may go on while its object is shown: `canMove` is false while the
// object is active, except on the object named "Main Camera", where it stays true. Nothing in
// the shell reads it; a map-drag controller may.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"

class DisableMapScrolling : public engine::Component {
public:
    bool canMove = true;

    // Bound to events in the scenes: false while the object is active, true on an inactive one.
    void DisableMap();

protected:
    void Start() override;
    void Update() override;
};
