// The transform of a user interface object: a rectangle placed by anchors in its parent's
// rectangle. Widgets are data, not pixels; this computes where they would be.
//
// Main thread only. The parent size is the parent's rectangle, the screen for a root canvas,
// and 0 for a parent that is not a rect transform.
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
    // Keeps anchors, pivot and position; changes only the size along `axis`.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

private:
    Vector2 ParentSize() const;
};

} // namespace engine
