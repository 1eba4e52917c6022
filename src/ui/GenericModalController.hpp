// The controller of the one-button dialog, the terminal one: its button runs the caller's
// action and then quits the application, leaving the scene open.
#pragma once

#include "engine/Object.hpp"
#include "framework/core/BaseDataController.hpp"
#include "platform/playfab/PlayFabError.hpp"
#include "ui/ModalStruct.hpp"
#include "ui/UIGenericModal.hpp"

#include <functional>
#include <string>
#include <string_view>

class GenericModalController : public BaseDataController<ModalStruct> {
public:
    static constexpr std::string_view SCENE_NAME = "GenericModal";

    engine::Ref<UIGenericModal> uiGenericModal;

    // Each opens the dialog on top of what is showing, or re-initialises it when it is open.
    // The cancel action and the button labels are not used by this dialog.
    static void ShowModal(ModalStruct modalStruct);
    static void ShowError(const PlayFab::PlayFabError& error, std::function<void()> onClickContinue,
                          std::string title);
    static void ShowError(std::string error, std::function<void()> onClickContinue,
                          std::string title);

    void Initialize(ModalStruct data) override;

private:
    ModalStruct m_modalStruct;
};
