#include "ui/PressButtonAnimation.hpp"

#include "engine/GameObject.hpp"
#include "engine/Tween.hpp"

void PressButtonAnimation::Start() {
    _button = GetGameObject()->GetComponent<engine::Button>();
}

void PressButtonAnimation::OnPointerDown(const engine::PointerEventData&) {
    ScaleTo(downScale);
}

void PressButtonAnimation::OnPointerUp(const engine::PointerEventData&) {
    ScaleTo(1);
}

void PressButtonAnimation::ScaleTo(float scale) {
    // Before the first frame, or on an object without a button, there is nothing to scale.
    if (_button) {
        engine::ScaleTo(*_button->GetTransform(), {scale, scale, scale}, transitionTime);
    }
}
