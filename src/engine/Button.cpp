#include "engine/Button.hpp"

#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Text.hpp"

namespace engine {

bool Button::IsInteractable() const {
    if (!Interactable || !IsActiveAndEnabled()) {
        return false;
    }
    for (const Transform* node = GetTransform(); node; node = node->GetParent()) {
        if (const auto* group = node->GetGameObject()->GetComponent<CanvasGroup>()) {
            if (group->IsActiveAndEnabled()) {
                if (!group->Interactable || !group->BlocksRaycasts) {
                    return false;
                }
                if (group->IgnoreParentGroups) {
                    break;
                }
            }
        }
    }
    return true;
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
