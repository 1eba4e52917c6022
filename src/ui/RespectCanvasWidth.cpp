/*
 * Finds its rectangles once at start, then compares their widths each frame; equal widths change
 * nothing.
 */
#include "ui/RespectCanvasWidth.hpp"

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"

void RespectCanvasWidth::Start() {
    if (!_rect) {
        _rect = dynamic_cast<engine::RectTransform*>(GetTransform());
    }
    // The lookup is not repeated, so with no canvas at this point Update keeps returning early
    // unless the field is assigned.
    if (!_rectCanvas) {
        if (auto* canvas = engine::FindObjectOfType<engine::Canvas>()) {
            _rectCanvas = dynamic_cast<engine::RectTransform*>(canvas->GetTransform());
        }
    }
}

void RespectCanvasWidth::Update() {
    if (!_rect || !_rectCanvas) {
        return;
    }
    const engine::Rect rect = _rect->GetRect();
    const float canvasWidth = _rectCanvas->GetRect().width;
    if (rect.width > canvasWidth) {
        // A 1200 by 600 panel on a canvas 1000 wide gets 600 / 1200 * 1000 = 500.
        _rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                         rect.height / rect.width * canvasWidth);
    } else if (rect.width < canvasWidth) {
        _rect->SizeDelta = {0, 0};
    }
}
