#include "engine/RectTransform.hpp"

#include "engine/Canvas.hpp"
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

namespace {

engine::Rect ScreenRect() {
    return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

} // namespace

engine::Rect RectTransform::GetRect() const {
    if (!GetParent() && GetGameObject()->GetComponent<Canvas>()) {
        return ScreenRect();
    }
    const Vector2 parent = ParentSize();
    const float width = parent.x * (AnchorMax.x - AnchorMin.x) + SizeDelta.x;
    const float height = parent.y * (AnchorMax.y - AnchorMin.y) + SizeDelta.y;
    return {-Pivot.x * width, -Pivot.y * height, width, height};
}

engine::Rect RectTransform::PlaceIn(engine::Rect parent) const {
    if (!GetParent() && GetGameObject()->GetComponent<Canvas>()) {
        return ScreenRect();
    }
    const float width = parent.width * (AnchorMax.x - AnchorMin.x) + SizeDelta.x;
    const float height = parent.height * (AnchorMax.y - AnchorMin.y) + SizeDelta.y;
    // The anchors' point is between the two anchors as the pivot is between the corners.
    const float anchorX =
        parent.x + parent.width * (AnchorMin.x + (AnchorMax.x - AnchorMin.x) * Pivot.x);
    const float anchorY =
        parent.y + parent.height * (AnchorMin.y + (AnchorMax.y - AnchorMin.y) * Pivot.y);
    return {anchorX + AnchoredPosition.x - Pivot.x * width,
            anchorY + AnchoredPosition.y - Pivot.y * height, width, height};
}

engine::Rect RectTransform::GetScreenRect() const {
    const auto* parent = dynamic_cast<const RectTransform*>(GetParent());
    return PlaceIn(parent ? parent->GetScreenRect() : engine::Rect{});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Vector2 parent = ParentSize();
    if (axis == Axis::Horizontal) {
        SizeDelta.x = size - parent.x * (AnchorMax.x - AnchorMin.x);
    } else {
        SizeDelta.y = size - parent.y * (AnchorMax.y - AnchorMin.y);
    }
}

} // namespace engine
