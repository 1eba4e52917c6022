/*
 * Fills the dialog from the record and wires each button once to a listener that looks up the
 * view's own action field. The record's actions are not copied into those fields, which have to be
 * set separately.
 */
#include "ui/UIDoubleModal.hpp"

#include "engine/GameObject.hpp"

#include <string>

namespace {

using Action = std::function<void()> UIDoubleModal::*;

// The member pointer tells the shared listener which of the two actions to read when tapped.
void Wire(engine::Button& button, UIDoubleModal* view, Action field) {
    button.OnClick.AddListener([self = engine::Ref<UIDoubleModal>(view), field] {
        if (!self || !((*self).*field)) {
            return;
        }
        // A copy: the action may re-initialise the dialog, which replaces the field.
        auto action = (*self).*field;
        action();
    });
}

void SetLabel(const engine::Ref<engine::Button>& button, std::string label) {
    // On a dialog shown again, an empty label leaves the previous record's text in place.
    if (label.empty() || !button) {
        return;
    }
    if (auto* text = button->GetGameObject()->GetComponentInChildren<engine::Text>()) {
        text->SetText(std::move(label));
    }
}

} // namespace

void UIDoubleModal::Initialize(ModalStruct modalStruct) {
    // Without the flag, a second call would add another listener and one tap would run the action
    // twice. It is set only when a button was there to wire.
    if (!m_continueWired && buttonContinue) {
        Wire(*buttonContinue, this, &UIDoubleModal::OnClickContinue);
        m_continueWired = true;
    }
    if (!m_cancelWired && buttonCancel) {
        Wire(*buttonCancel, this, &UIDoubleModal::OnClickCancel);
        m_cancelWired = true;
    }
    if (textTitle) {
        textTitle->SetText(std::move(modalStruct.Title));
    }
    if (textDescription) {
        textDescription->SetText(std::move(modalStruct.Description));
    }
    SetLabel(buttonContinue, std::move(modalStruct.OnClickContinueText));
    SetLabel(buttonCancel, std::move(modalStruct.OnclickCancelText));
}
