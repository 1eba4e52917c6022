#include "platform/kit/MapCamera.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

engine::ScreenOrientation MapCamera::CurrentOrientation() {
    return engine::Screen::Width() > engine::Screen::Height()
               ? engine::ScreenOrientation::LandscapeLeft
               : engine::ScreenOrientation::Portrait;
}

void MapCamera::Awake() {
    DragBlocked = false;
    m_camera = GetGameObject()->GetComponent<engine::Camera>();
    if (!m_camera) {
        engine::Log::Error("kit: the map camera has no camera; drags do not scroll the map");
    }
}

void MapCamera::Start() {
    m_orientation = CurrentOrientation();
}

void MapCamera::Update() {
    WatchOrientation();
    if (DragBlocked) {
        m_dragging = false;
        m_velocity = 0;
        return;
    }
    // The map scrolls in real time, whatever the game's time scale.
    const auto deltaTime = static_cast<float>(engine::Time::UnscaledDeltaTime());
    if (engine::Input::GetMouseButtonDown(0) && MayFollowDrags()) {
        // A new touch catches the map.
        m_dragging = true;
        m_lastPointerY = engine::Input::MousePosition().y;
        m_velocity = 0;
    }
    if (m_dragging) {
        FollowDrag(deltaTime);
    } else {
        FollowWheel();
        Glide(deltaTime);
    }
}

void MapCamera::FollowWheel() {
    const float notches = engine::Input::MouseScrollDelta().y;
    if (notches == 0 || !MayFollowDrags()) {
        return;
    }
    // The wheel stops a glide, as a touch catches the map.
    m_velocity = 0;
    MoveBy(static_cast<double>(notches) * SCROLL_PIXELS_PER_NOTCH * WorldPerPixel());
}

bool MapCamera::MayFollowDrags() const {
    return !menuReference || menuReference->MenuMovement;
}

float MapCamera::WorldPerPixel() const {
    const int height = engine::Screen::Height();
    return m_camera && height > 0 ? m_camera->OrthographicSize * 2 / static_cast<float>(height) : 0;
}

void MapCamera::FollowDrag(float deltaTime) {
    if (!MayFollowDrags()) {
        // Something now covers the map: let go without a glide.
        m_dragging = false;
        m_velocity = 0;
        return;
    }
    const float pointerY = engine::Input::MousePosition().y;
    // The map moves with the finger, so the camera moves the other way. In double: the way
    // between two far-apart floats may not fit in a float.
    const double distance = -(static_cast<double>(pointerY) - m_lastPointerY) * WorldPerPixel();
    m_lastPointerY = pointerY;
    m_velocity = deltaTime > 0 ? distance / deltaTime : 0;
    MoveBy(distance);
    if (!engine::Input::GetMouseButton(0)) {
        m_dragging = false; // the glide goes on from the last move's speed
    }
}

void MapCamera::Glide(float deltaTime) {
    if (m_velocity == 0) {
        return;
    }
    MoveBy(m_velocity * deltaTime);
    m_velocity *= std::pow(GLIDE_DECAY_PER_SECOND, deltaTime);
    if (std::abs(m_velocity) < GLIDE_STOP_SPEED) {
        m_velocity = 0;
    }
}

void MapCamera::MoveBy(double distance) {
    float& y = GetTransform()->LocalPosition.y;
    const double wanted = y + distance;
    const double moved = std::clamp<double>(wanted, minY, std::max(minY, maxY));
    if (moved != wanted) {
        m_velocity = 0;
    }
    y = static_cast<float>(moved);
}

void MapCamera::WatchOrientation() {
    const engine::ScreenOrientation now = CurrentOrientation();
    if (now != m_orientation) {
        m_orientation = now;
        OrientationChanged.Invoke(now);
    }
}

} // namespace kit
