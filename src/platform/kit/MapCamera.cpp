#include "platform/kit/MapCamera.hpp"

#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "platform/kit/MenuPlay.hpp"

namespace kit {

Orientation MapCamera::CurrentOrientation() {
    return engine::Screen::Width() > engine::Screen::Height() ? Orientation::Landscape
                                                              : Orientation::Portrait;
}

bool MapCamera::Drag(float distance) {
    if (DragBlocked || MenuPlay::MenuMovement) {
        return false;
    }
    GetTransform()->LocalPosition.y += distance;
    return true;
}

void MapCamera::Start() {
    m_orientation = CurrentOrientation();
}

void MapCamera::Update() {
    const Orientation now = CurrentOrientation();
    if (now != m_orientation) {
        m_orientation = now;
        OrientationChanged.Invoke(now);
    }
}

} // namespace kit
