// Pressed-button feedback: the button shrinks while the pointer is down on it and grows back
// when it comes up. A disabled button is scaled too.
//
// Main thread only. A new tween does not stop one still running; the later one writes last, so
// a quick press and release still ends at full size.
#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/PointerEvents.hpp"

class PressButtonAnimation : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler {
public:
    float downScale = 0.9f;
    float transitionTime = 0.1f;

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;

protected:
    void Start() override;

private:
    void ScaleTo(float scale);

    engine::Ref<engine::Button> _button;
};
