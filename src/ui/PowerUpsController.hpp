// The map's power-ups button: a tap opens the power-ups panel laid out for the screen's
// orientation, as last reported by the kit while this component was enabled.
//
// Main thread only. A tap only opens a panel; closing it is the panel's own business.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Screen.hpp"

class PowerUpsController : public engine::Component {
public:
    engine::Ref<engine::GameObject> powerUpH; // landscape layout
    engine::Ref<engine::GameObject> powerUpV; // portrait layout
    // The scene gives the first value; the kit's orientation event the later ones.
    engine::ScreenOrientation _orientation = engine::ScreenOrientation::Portrait;

    void OnClick();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnOrientationChanged(engine::ScreenOrientation orientation);

    engine::Event<engine::ScreenOrientation>::Id m_listener = 0;
};
