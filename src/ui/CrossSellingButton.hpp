// The map's cross-selling button: a tap stops the map from scrolling and opens the overlay laid
// out for the screen's orientation, as last reported by the kit while this component was enabled.
// When the screen turns to the other shape, an open overlay is closed and the map scrolls again;
// the overlay is not reopened in the new orientation.
//
// Main thread only. A tap while the overlay is open loads no second one.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Screen.hpp"

class CrossSellingButton : public engine::Component {
public:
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
