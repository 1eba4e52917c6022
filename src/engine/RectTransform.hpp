// The transform of a user interface object: a rectangle placed by anchors in its parent's
// rectangle. Widgets are data, not pixels; this computes where they would be.
//
// Main thread only. Sizes and positions are in the units of the root canvas's scaler
// (`CanvasScaler.hpp`). The parent size is the parent's rectangle, the screen's size in canvas
// units for a root canvas, and 0 for a parent that is not a rect transform. Where a rectangle is
// on the screen, scales applied, is the interface layout's to say (`InterfaceLayout.hpp`).
// Not supported: rotation.
#pragma once

#include "engine/Transform.hpp"
#include "engine/Vector.hpp"

namespace engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    Tracked<Vector2> AnchorMin{this, {0.5f, 0.5f}};
    Tracked<Vector2> AnchorMax{this, {0.5f, 0.5f}};
    Tracked<Vector2> Pivot{this, {0.5f, 0.5f}};
    Tracked<Vector2> AnchoredPosition{this, {}};
    Tracked<Vector2> SizeDelta{this, {100, 100}};

    // Local rectangle, relative to the pivot.
    engine::Rect GetRect() const;
    // Where this rectangle lies when its parent's lies at `parent` (both in the same units, before
    // any scale): the pivot sits `AnchoredPosition` away from the anchors' point, which is between
    // the anchors as the pivot is between the corners.
    engine::Rect PlaceIn(const engine::Rect& parent) const;
    // Keeps anchors, pivot and position; changes only the size along `axis`.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

private:
    Vector2 ParentSize() const;
};

} // namespace engine
