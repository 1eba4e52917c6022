/*
 * Turns anchors, pivot and size delta into rectangles, worked out afresh on each call. GetRect
 * climbs through ParentSize until a root canvas, or a parent that is not a rect transform, ends
 * the recursion. PlaceIn does the same sum from a rectangle its caller supplies, and
 * SetSizeWithCurrentAnchors solves it backwards for the size delta.
 */
#include "engine/RectTransform.hpp"

#include "engine/Canvas.hpp"
#include "engine/CanvasScaler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"

namespace engine {

Vector2 RectTransform::ParentSize() const {
    if (auto* parent = dynamic_cast<const RectTransform*>(GetParent())) {
        const engine::Rect rect = parent->GetRect();
        return {rect.width, rect.height};
    }
    return {};
}

engine::Rect RectTransform::GetRect() const {
    if (!GetParent() && GetGameObject()->GetComponent<Canvas>()) {
        const float scale = CanvasScaler::ScaleOf(*GetGameObject());
        return {0, 0, static_cast<float>(Screen::Width()) / scale,
                static_cast<float>(Screen::Height()) / scale};
    }
    const Vector2 parent = ParentSize();
    const Vector2 min = AnchorMin;
    const Vector2 max = AnchorMax;
    // Anchors 0.25 and 0.75 in a parent 400 wide with a size delta of 20 give 200 + 20 = 220.
    const float width = parent.x * (max.x - min.x) + SizeDelta->x;
    const float height = parent.y * (max.y - min.y) + SizeDelta->y;
    return {-Pivot->x * width, -Pivot->y * height, width, height};
}

engine::Rect RectTransform::PlaceIn(const engine::Rect& parent) const {
    const Vector2 min = AnchorMin;
    const Vector2 max = AnchorMax;
    const Vector2 pivot = Pivot;
    const float width = parent.width * (max.x - min.x) + SizeDelta->x;
    const float height = parent.height * (max.y - min.y) + SizeDelta->y;
    const float anchorX = parent.x + parent.width * (min.x + (max.x - min.x) * pivot.x);
    const float anchorY = parent.y + parent.height * (min.y + (max.y - min.y) * pivot.y);
    return {anchorX + AnchoredPosition->x - pivot.x * width,
            anchorY + AnchoredPosition->y - pivot.y * height, width, height};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Vector2 parent = ParentSize();
    const Vector2 spread = AnchorMax.Get() - AnchorMin.Get();
    Vector2 delta = SizeDelta;
    if (axis == Axis::Horizontal) {
        // Inverts GetRect's sum: for size 300, parent 400 and spread 0.5, the delta becomes 300 -
        // 200 = 100.
        delta.x = size - parent.x * spread.x;
    } else {
        delta.y = size - parent.y * spread.y;
    }
    SizeDelta = delta;
}

} // namespace engine
