// The record handed to the one-button and the two-button dialogs: what they show and what their
// buttons do.
#pragma once

#include "platform/playfab/PlayFabError.hpp"

#include <functional>
#include <string>

struct ModalStruct {
    std::string Title;
    std::string Description;
    // The PlayFab error behind the dialog, for whoever reads the record; never shown.
    int ErrorCode = PlayFab::PlayFabErrorCode::Success;
    // Either may be empty.
    std::function<void()> OnClickContinue;
    std::function<void()> OnClickCancel;
    // Labels of the two-button dialog's buttons; empty keeps the label the button has.
    std::string OnClickContinueText;
    std::string OnclickCancelText;
};
