// Keeps a panel within the canvas width: a panel wider than the canvas gets the height it would
// have at the canvas width with its aspect kept; a narrower one takes the size its anchors give
// it (both size offsets zero).
//
// Main thread only. Adjusts every frame, so it follows canvas resizes and turns of the screen.
// Only the height is written: the panel's layout must make its width follow its height, or the
// height of a panel that stays too wide shrinks again on every frame.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/RectTransform.hpp"

class RespectCanvasWidth : public engine::Component {
public:
    // Left empty: the rectangle of this object, and of the first canvas in the loaded scenes.
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::RectTransform> _rectCanvas;

protected:
    void Start() override;
    void Update() override;
};
