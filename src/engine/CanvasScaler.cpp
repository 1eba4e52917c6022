/*
 * Turns a canvas's settings and the screen's size and density into one scale factor, computed
 * afresh on each call.
 */
#include "engine/CanvasScaler.hpp"

#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ScaleFor(float width, float height, float dpi) const {
    float scale = 1;
    switch (UiScaleMode.Get()) {
    case ScaleMode::ConstantPixelSize:
        scale = ScaleFactor;
        break;
    case ScaleMode::ScaleWithScreenSize: {
        const Vector2 reference = ReferenceResolution;
        const float match = std::clamp(MatchWidthOrHeight.Get(), 0.0f, 1.0f);
        const float logWidth = std::log2(width / reference.x);
        const float logHeight = std::log2(height / reference.y);
        // With reference 1080 x 1920, screen 2160 x 960 and match 0.5, the logs are 1 and -1,
        // giving 2^0 = 1; averaging the ratios 2 and 0.5 directly would give 1.25.
        scale = std::exp2(logWidth + (logHeight - logWidth) * match);
        break;
    }
    case ScaleMode::ConstantPhysicalSize:
        scale = dpi / ReferenceDpi;
        break;
    }
    // A zero screen size, dpi or reference arrives here as zero, infinity or NaN, so the cases
    // above need no checks.
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

float CanvasScaler::ScaleOf(const GameObject& object) {
    const auto* scaler = object.GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled()) {
        return 1;
    }
    return scaler->ScaleFor(static_cast<float>(Screen::Width()),
                            static_cast<float>(Screen::Height()), Screen::Dpi());
}

} // namespace engine
