/*
 * Both `ShowError` forms build a `ModalStruct` and go through `ShowModal`; `Initialize` then gives
 * the view a button action that ends by quitting.
 */
#include "ui/GenericModalController.hpp"

#include "engine/Application.hpp"

void GenericModalController::ShowModal(ModalStruct modalStruct) {
    BaseDataController<ModalStruct>::Show(std::move(modalStruct), SCENE_NAME,
                                          engine::LoadSceneMode::Additive, false);
}

void GenericModalController::ShowError(const PlayFab::PlayFabError& error,
                                       std::function<void()> onClickContinue, std::string title) {
    ModalStruct modalStruct;
    modalStruct.Title = std::move(title);
    modalStruct.Description = error.ErrorMessage;
    modalStruct.ErrorCode = error.ErrorCode;
    modalStruct.OnClickContinue = std::move(onClickContinue);
    ShowModal(std::move(modalStruct));
}

// For failures described by plain text: `ErrorCode` keeps the struct's default, where the other
// overload copies it from the PlayFab error.
void GenericModalController::ShowError(std::string error, std::function<void()> onClickContinue,
                                       std::string title) {
    ModalStruct modalStruct;
    modalStruct.Title = std::move(title);
    modalStruct.Description = std::move(error);
    modalStruct.OnClickContinue = std::move(onClickContinue);
    ShowModal(std::move(modalStruct));
}

void GenericModalController::Initialize(ModalStruct data) {
    m_modalStruct = data;
    if (!uiGenericModal) {
        return;
    }
    // Captures a copy of the action and not `this`, so the button does not rely on the controller.
    // The quit sits outside the test: with an empty action the button still ends the application.
    uiGenericModal->OnClickContinue = [onClickContinue = m_modalStruct.OnClickContinue] {
        if (onClickContinue) {
            onClickContinue();
        }
        engine::Application::Quit();
    };
    uiGenericModal->Initialize(std::move(data));
}
