// The transform of a user interface object: a rectangle placed by anchors in its parent's
// rectangle. Widgets are data, not pixels; this computes where they would be.
//
// Main thread only. The parent size is the parent's rectangle, the screen for a root canvas,
// and 0 for a parent that is not a rect transform. Screen rectangles are in pixels, origin
// bottom left; scale and rotation are not applied to them.
#pragma once

#include "engine/Transform.hpp"
#include "engine/Vector.hpp"

namespace engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    Vector2 AnchorMin{0.5f, 0.5f};
    Vector2 AnchorMax{0.5f, 0.5f};
    Vector2 Pivot{0.5f, 0.5f};
    Vector2 AnchoredPosition;
    Vector2 SizeDelta{100, 100};

    // Local rectangle, relative to the pivot.
    engine::Rect GetRect() const;
    // Where this rectangle lies when its parent's lies at `parent` (both in screen pixels): the
    // pivot sits `AnchoredPosition` away from the anchors' point. A root canvas covers the
    // screen whatever `parent` is.
    engine::Rect PlaceIn(engine::Rect parent) const;
    // Where this rectangle lies on the screen.
    engine::Rect GetScreenRect() const;
    // Keeps anchors, pivot and position; changes only the size along `axis`.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

private:
    Vector2 ParentSize() const;
};

} // namespace engine
