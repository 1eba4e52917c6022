// The controller of the two-button dialog: either button runs the caller's action for it and
// then closes the dialog's scene.
#pragma once

#include "engine/Object.hpp"
#include "framework/core/BaseDataController.hpp"
#include "platform/playfab/PlayFabError.hpp"
#include "ui/ModalStruct.hpp"
#include "ui/UIDoubleModal.hpp"

#include <functional>
#include <string>
#include <string_view>

class DoubleModalController : public BaseDataController<ModalStruct> {
public:
    static constexpr std::string_view SCENE_NAME = "DoubleModal";

    engine::Ref<UIDoubleModal> uiDoubleModal;

    // Each opens the dialog on top of what is showing, or re-initialises it when it is open.
    static void ShowModal(ModalStruct modalStruct);
    // The buttons keep their designed labels.
    static void ShowError(const PlayFab::PlayFabError& error, std::function<void()> onClickContinue,
                          std::function<void()> onClickCancel, std::string title);

    void Initialize(ModalStruct data) override;

private:
    ModalStruct m_modalStruct;
};
