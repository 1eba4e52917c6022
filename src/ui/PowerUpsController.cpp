/*
 * Keeps the last orientation the kit reported and uses it only at click time to pick a panel.
 * Nothing is received while the component is disabled, so a tap soon after enabling still goes by
 * the older value.
 */
#include "ui/PowerUpsController.hpp"

#include "engine/Log.hpp"
#include "platform/kit/MapCamera.hpp"

#include <string>

void PowerUpsController::OnEnable() {
    engine::Log::Info("Ativou");
    m_listener = kit::MapCamera::OrientationChanged.AddListener(
        [this](engine::ScreenOrientation orientation) { OnOrientationChanged(orientation); });
}

void PowerUpsController::OnDisable() {
    // The listener captures this, so it must be gone before the component is.
    kit::MapCamera::OrientationChanged.RemoveListener(m_listener);
    m_listener = 0;
}

void PowerUpsController::OnOrientationChanged(engine::ScreenOrientation orientation) {
    _orientation = orientation;
}

void PowerUpsController::OnClick() {
    engine::GameObject* panel = nullptr;
    switch (_orientation) {
    case engine::ScreenOrientation::Portrait:
        panel = powerUpV.Get();
        break;
    case engine::ScreenOrientation::LandscapeLeft:
    case engine::ScreenOrientation::LandscapeRight:
        panel = powerUpH.Get();
        break;
    // Any other value, such as AutoRotation, leaves the panel null, and the tap only logs.
    default:
        break;
    }
    if (panel) {
        panel->SetActive(true);
    }
    engine::Log::Info(std::to_string(static_cast<int>(_orientation)));
}
