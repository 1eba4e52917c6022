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
    // pivot sits `AnchoredPosition` away from the anchors' point, which is between the anchors
    // as the pivot is between the corners. Inline: the event system places every widget with it
    // on each frame that has a press or a release.
    engine::Rect PlaceIn(const engine::Rect& parent) const {
        const float width = parent.width * (AnchorMax.x - AnchorMin.x) + SizeDelta.x;
        const float height = parent.height * (AnchorMax.y - AnchorMin.y) + SizeDelta.y;
        const float anchorX =
            parent.x + parent.width * (AnchorMin.x + (AnchorMax.x - AnchorMin.x) * Pivot.x);
        const float anchorY =
            parent.y + parent.height * (AnchorMin.y + (AnchorMax.y - AnchorMin.y) * Pivot.y);
        return {anchorX + AnchoredPosition.x - Pivot.x * width,
                anchorY + AnchoredPosition.y - Pivot.y * height, width, height};
    }
    // Where this rectangle lies on the screen: a root canvas (one with no canvas above it)
    // covers it.
    engine::Rect GetScreenRect() const;
    // Keeps anchors, pivot and position; changes only the size along `axis`.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

private:
    Vector2 ParentSize() const;
};

} // namespace engine
