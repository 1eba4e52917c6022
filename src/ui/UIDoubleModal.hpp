// The view of the two-button dialog: its texts and its continue and cancel buttons.
#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "ui/ModalStruct.hpp"

#include <functional>

class UIDoubleModal : public engine::Component {
public:
    // Read at tap time, so that a later `Initialize` of the controller takes effect at once.
    std::function<void()> OnClickContinue;
    std::function<void()> OnClickCancel;
    engine::Ref<engine::Button> buttonContinue;
    engine::Ref<engine::Button> buttonCancel;
    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Text> textDescription;

    // Shows the record's title and description and its non-empty button labels. May run again
    // on an open dialog: the buttons are wired only the first time.
    void Initialize(ModalStruct modalStruct);

private:
    bool m_continueWired = false;
    bool m_cancelWired = false;
};
