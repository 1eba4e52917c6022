// The view of the one-button dialog: its texts and its button.
#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "ui/ModalStruct.hpp"

#include <functional>

class UIGenericModal : public engine::Component {
public:
    // Read at tap time, so that a later `Initialize` of the controller takes effect at once.
    std::function<void()> OnClickContinue;
    engine::Ref<engine::Button> buttonContinue;
    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Text> textDescription;

    // Shows the record's title and description; the button keeps its label. May run again on
    // an open dialog: the button is wired only the first time.
    void Initialize(ModalStruct modalStruct);

private:
    bool m_listenerAdded = false;
};
