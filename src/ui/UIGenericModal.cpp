/*
 * Fills the dialog and wires its button to the view's own action field; the record's action is not
 * copied there.
 */
#include "ui/UIGenericModal.hpp"

void UIGenericModal::Initialize(ModalStruct modalStruct) {
    // Repeated calls must not stack listeners, or one tap would run the action several times.
    if (!m_listenerAdded && buttonContinue) {
        buttonContinue->OnClick.AddListener([self = engine::Ref<UIGenericModal>(this)] {
            if (!self || !self->OnClickContinue) {
                return;
            }
            // A copy: the action may re-initialise the dialog, which replaces the field.
            auto action = self->OnClickContinue;
            action();
        });
        m_listenerAdded = true;
    }
    if (textTitle) {
        textTitle->SetText(std::move(modalStruct.Title));
    }
    if (textDescription) {
        textDescription->SetText(std::move(modalStruct.Description));
    }
}
