#include "engine/Button.hpp"

#include "engine/CanvasGroup.hpp"

namespace engine {

bool Button::IsInteractable() const {
    if (!Interactable || !IsActiveAndEnabled()) {
        return false;
    }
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

} // namespace engine
