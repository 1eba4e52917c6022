// How large a root canvas's units are on the screen, so that one interface fits every phone and
// tablet: sizes and positions under the canvas are in canvas units, and the canvas covers the
// screen's size divided by the scale factor (`ScaleFor`).
//
// - ConstantPixelSize: a unit is `ScaleFactor` pixels (1 by default: units are pixels).
// - ScaleWithScreenSize: the canvas is scaled from `ReferenceResolution` to the screen, matching
//   its width (`MatchWidthOrHeight` 0), its height (1), or between them, interpolated in log
//   space, so that 0.5 treats a screen twice as wide and half as high as the reference alike.
// - ConstantPhysicalSize: a unit is 1/`ReferenceDpi` of an inch, from the screen's dpi (at the
//   default 160, a unit is a dp).
//
// Main thread only. Only the root canvas's scaler counts; a canvas without an enabled one has
// pixels for units. Not supported: world-space canvases, reference pixels per unit of sprites.
#pragma once

#include "engine/Component.hpp"
#include "engine/Tracked.hpp"
#include "engine/Vector.hpp"

namespace engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

    Tracked<ScaleMode> UiScaleMode{this, ScaleMode::ConstantPixelSize};
    Tracked<float> ScaleFactor{this, 1};
    Tracked<Vector2> ReferenceResolution{this, {1080, 1920}};
    Tracked<float> MatchWidthOrHeight{this, 0};
    Tracked<float> ReferenceDpi{this, 160};

    // Screen pixels per canvas unit on a screen of this size and density; 1 where the settings
    // or the screen give no usable (finite, positive) factor.
    float ScaleFor(float width, float height, float dpi) const;
    // The same for the screen as it is now, from the enabled scaler on `object`, else 1.
    static float ScaleOf(const GameObject& object);
};

} // namespace engine
