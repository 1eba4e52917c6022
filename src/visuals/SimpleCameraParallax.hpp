// Lets a camera drift a short way around its starting position: following the device's tilt on
// Android and the pointer everywhere else, easing toward the target by the frame's duration.
//
// Main thread only. Any movement of the camera by other code is pulled back over the following
// frames, so it does not belong on a camera that something else moves (the map camera). The
// rest point is the object's position relative to its parent, which is its world position for a
// root object or one whose parents stay put.
#pragma once

#include "engine/Camera.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Transform.hpp"
#include "engine/Vector.hpp"

class SimpleCameraParallax : public engine::Component {
public:
    // Largest displacement from the rest point, in world units.
    float MaxOffsetX = 10;
    float MaxOffsetY = 10;
    // The camera of the same object; the drift does not use it.
    engine::Ref<engine::Camera> Cam;

protected:
    void Awake() override;
    void Update() override;

private:
    // Each gives the displacement as a fraction of the largest, within [-1, 1] on both axes.
    static engine::Vector2 AccelerationControl();
    static engine::Vector2 MouseControl();

    engine::Transform* _transform = nullptr;
    engine::Vector3 _initialPosition;
};
