/*
 * Computes rectangles on demand from the anchors and the parent chain and stores none, so a
 * changed field or screen size shows in the next call. Both the local and the screen rectangle
 * recurse upwards until a canvas supplies the screen's size, or a missing or non-rect parent
 * supplies zero.
 */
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
    // With a parent 800 wide, anchors 0.25 to 0.75 and SizeDelta 100, the width is 400 + 100 =
    // 500.
    const float width = parent.x * (AnchorMax.x - AnchorMin.x) + SizeDelta.x;
    const float height = parent.y * (AnchorMax.y - AnchorMin.y) + SizeDelta.y;
    return {-Pivot.x * width, -Pivot.y * height, width, height};
}

engine::Rect RectTransform::GetScreenRect() const {
    if (const auto* canvas = GetGameObject()->GetComponent<Canvas>();
        canvas && Canvas::RootOf(this) == canvas) {
        return ScreenRect();
    }
    const auto* parent = dynamic_cast<const RectTransform*>(GetParent());
    return PlaceIn(parent ? parent->GetScreenRect() : engine::Rect{});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Vector2 parent = ParentSize();
    if (axis == Axis::Horizontal) {
        // Solves GetRect's width formula for SizeDelta: size 500 in a parent 800 wide with anchors
        // 0 to 1 stores -300.
        SizeDelta.x = size - parent.x * (AnchorMax.x - AnchorMin.x);
    } else {
        SizeDelta.y = size - parent.y * (AnchorMax.y - AnchorMin.y);
    }
}

} // namespace engine
