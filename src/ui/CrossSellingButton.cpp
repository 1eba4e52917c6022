/*
 * Remembers the last reported orientation, opens the overlay that fits it on a tap, and closes an
 * open overlay that no longer fits after a turn. `DragBlocked` is shared with the overlays: a tap
 * raises it, and whichever path closes the overlay has to lower it again, or the map stays still.
 */
#include "ui/CrossSellingButton.hpp"

#include "engine/Scene.hpp"
#include "platform/kit/MapCamera.hpp"
#include "ui/CrossSellingController.hpp"
#include "ui/CrossSellingHController.hpp"

namespace {

bool IsLandscape(engine::ScreenOrientation orientation) {
    return orientation == engine::ScreenOrientation::LandscapeLeft ||
           orientation == engine::ScreenOrientation::LandscapeRight;
}

bool IsLoaded(std::string_view sceneName) {
    return engine::SceneManager::GetSceneByName(sceneName).IsLoaded();
}

} // namespace

void CrossSellingButton::OnEnable() {
    // The callback captures `this`, so the id is kept for `OnDisable` to remove it.
    m_listener = kit::MapCamera::OrientationChanged.AddListener(
        [this](engine::ScreenOrientation orientation) { OnOrientationChanged(orientation); });
}

void CrossSellingButton::OnDisable() {
    kit::MapCamera::OrientationChanged.RemoveListener(m_listener);
    m_listener = 0;
}

void CrossSellingButton::OnClick() {
    kit::MapCamera::DragBlocked = true;
    if (IsLandscape(_orientation)) {
        // Additive loading keeps the map's scene loaded beneath the overlay.
        BaseController::Show(CrossSellingHController::SCENE_NAME, engine::LoadSceneMode::Additive,
                             false);
    } else if (_orientation == engine::ScreenOrientation::Portrait) {
        BaseController::Show(CrossSellingController::SCENE_NAME, engine::LoadSceneMode::Additive,
                             false);
    } else {
        // No overlay opens, and nothing would switch the map back on.
        kit::MapCamera::DragBlocked = false;
    }
}

void CrossSellingButton::OnOrientationChanged(engine::ScreenOrientation orientation) {
    _orientation = orientation;
    if (IsLoaded(CrossSellingHController::SCENE_NAME)) {
        // Turning from `LandscapeLeft` to `LandscapeRight` keeps this overlay open, since only
        // `Portrait` closes it.
        if (orientation == engine::ScreenOrientation::Portrait) {
            BaseController::Hide(CrossSellingHController::SCENE_NAME);
            kit::MapCamera::DragBlocked = false;
        }
        return;
    }
    if (IsLoaded(CrossSellingController::SCENE_NAME) && IsLandscape(orientation)) {
        BaseController::Hide(CrossSellingController::SCENE_NAME);
        kit::MapCamera::DragBlocked = false;
    }
}
