/*
 * Packs the caller's texts and actions into a `ModalStruct`, opens the dialog's scene with it, and
 * in `Initialize` hands the view button actions that also close that scene.
 */
#include "ui/DoubleModalController.hpp"

namespace {

// The result can be called even when `action` is empty: the scene is then simply closed. A given
// action runs first, before the dialog is told to go.
std::function<void()> ThenClose(std::function<void()> action) {
    return [action = std::move(action)] {
        if (action) {
            action();
        }
        BaseController::Hide(DoubleModalController::SCENE_NAME);
    };
}

} // namespace

void DoubleModalController::ShowModal(ModalStruct modalStruct) {
    BaseDataController<ModalStruct>::Show(std::move(modalStruct), SCENE_NAME,
                                          engine::LoadSceneMode::Additive, false);
}

void DoubleModalController::ShowError(const PlayFab::PlayFabError& error,
                                      std::function<void()> onClickContinue,
                                      std::function<void()> onClickCancel, std::string title) {
    ModalStruct modalStruct;
    modalStruct.Title = std::move(title);
    modalStruct.Description = error.ErrorMessage;
    modalStruct.ErrorCode = error.ErrorCode;
    modalStruct.OnClickContinue = std::move(onClickContinue);
    modalStruct.OnClickCancel = std::move(onClickCancel);
    ShowModal(std::move(modalStruct));
}

void DoubleModalController::Initialize(ModalStruct data) {
    // A copy is kept because `data` itself is moved into the view at the end.
    m_modalStruct = data;
    if (!uiDoubleModal) {
        return;
    }
    uiDoubleModal->OnClickContinue = ThenClose(m_modalStruct.OnClickContinue);
    uiDoubleModal->OnClickCancel = ThenClose(m_modalStruct.OnClickCancel);
    uiDoubleModal->Initialize(std::move(data));
}
