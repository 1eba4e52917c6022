/*
 * Lets a tap through to the listeners only after checking the button's own state and the canvas
 * groups around it.
 */
#include "engine/Button.hpp"

#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Text.hpp"

namespace engine {

bool Button::IsInteractable() const {
    if (!Interactable || !IsActiveAndEnabled()) {
        return false;
    }
    // Worked out afresh on each call, so a change to a group counts from the next tap.
    const CanvasGroup::Effect effect = CanvasGroup::EffectOn(GetTransform());
    return effect.interactable && effect.blocksRaycasts;
}

bool Button::Click() {
    if (!IsInteractable()) {
        return false;
    }
    OnClick.Invoke();
    return true;
}

std::string Button::Label() const {
    const auto* text = GetGameObject()->GetComponentInChildren<Text>();
    return text ? text->GetText() : std::string();
}

} // namespace engine
