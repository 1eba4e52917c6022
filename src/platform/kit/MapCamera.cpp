#include "platform/kit/MapCamera.hpp"

#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "platform/kit/MenuPlay.hpp"

namespace kit {

engine::ScreenOrientation MapCamera::CurrentOrientation() {
    return engine::Screen::Width() > engine::Screen::Height()
               ? engine::ScreenOrientation::LandscapeLeft
               : engine::ScreenOrientation::Portrait;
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
    const engine::ScreenOrientation now = CurrentOrientation();
    if (now != m_orientation) {
        m_orientation = now;
        OrientationChanged.Invoke(now);
    }
}

} // namespace kit
