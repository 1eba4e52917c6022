#include "visuals/SimpleCameraParallax.hpp"

#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"

#include <algorithm>

namespace {

// Below -1 gives -1, anything else at most 1 (a value that is not a number stays one).
float ClampUnit(float value) {
    return value < -1.0f ? -1.0f : std::min(value, 1.0f);
}

// The pointer's offset from the middle of the screen over half the screen; a screen too small
// to have a middle counts the pointer as centred.
float FromCentre(float offset, int halfSize) {
    return halfSize > 0 ? ClampUnit(offset / static_cast<float>(halfSize)) : 0.0f;
}

} // namespace

void SimpleCameraParallax::Awake() {
    Cam = GetGameObject()->GetComponent<engine::Camera>();
    _transform = GetTransform();
    _initialPosition = _transform->LocalPosition;
}

void SimpleCameraParallax::Update() {
    const engine::Vector2 offset =
        engine::Application::Platform() == engine::RuntimePlatform::Android ? AccelerationControl()
                                                                            : MouseControl();
    const engine::Vector3 target =
        _initialPosition + engine::Vector3{MaxOffsetX * offset.x, MaxOffsetY * offset.y, 0};
    const engine::Vector3 current = _transform->LocalPosition;
    // The frame's duration itself, not clamped: a frame longer than a second overshoots.
    _transform->LocalPosition =
        current + (target - current) * static_cast<float>(engine::Time::DeltaTime());
}

engine::Vector2 SimpleCameraParallax::AccelerationControl() {
    // At rest the phone is held tilted toward the player (y at -0.85 of gravity); a tenth of
    // gravity away from that is the full displacement.
    constexpr float REST_Y = 0.85f;
    constexpr float FULL_TILT = 0.1f;
    const engine::Vector3 a = engine::Input::Acceleration();
    return {ClampUnit(a.x / FULL_TILT), ClampUnit((a.y + REST_Y) / FULL_TILT)};
}

engine::Vector2 SimpleCameraParallax::MouseControl() {
    const engine::Vector2 p = engine::Input::MousePosition();
    const int hw = engine::Screen::Width() / 2;
    const int hh = engine::Screen::Height() / 2;
    // Above the middle moves the camera down.
    return {FromCentre(p.x - static_cast<float>(hw), hw),
            FromCentre(static_cast<float>(hh) - p.y, hh)};
}
