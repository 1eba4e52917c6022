/*
 * Reacts to login events on the bus for as long as the component is enabled. OnLoginEvent either
 * stores a yes and hides the button through the canvas group found in Awake, or stores a no,
 * reports the error and opens the dialog scene. A missing canvas group costs only the hiding; the
 * rest of the event handling still runs.
 */
#include "backend/LoginWithAppleButton.hpp"

#include "backend/AppleLoginHelper.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "framework/core/BaseDataController.hpp"
#include "framework/core/DataEvent.hpp"
#include "platform/firebase/Crashlytics.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/ModalStruct.hpp"

#include <stdexcept>
#include <string>

using Kavrik::Backend::NetworkEvents;
using Vantrel::DataEvent::DataEvent;

void LoginWithAppleButton::Awake() {
    _canvasGroup = GetGameObject()->GetComponent<engine::CanvasGroup>();
    if (!_canvasGroup) {
        engine::Log::Error("LoginWithAppleButton: its object has no CanvasGroup to hide it with");
    }
}

void LoginWithAppleButton::OnEnable() {
    DataEvent::Register<NetworkEvents::LoginEvent>(this, &LoginWithAppleButton::OnLoginEvent);
}

void LoginWithAppleButton::OnDisable() {
    DataEvent::Unregister<NetworkEvents::LoginEvent>(this, &LoginWithAppleButton::OnLoginEvent);
}

void LoginWithAppleButton::OnLoginEvent(NetworkEvents::LoginEvent eventData) {
    const auto& response = eventData.Response();
    // An event without a response says nothing about the outcome, so the stored answer and the
    // button stay as they are.
    if (!response) {
        return;
    }
    if (!response->HasError()) {
        AppleLoginHelper::SetCanLoginAtSplash(true);
        Hide();
        return;
    }
    AppleLoginHelper::SetCanLoginAtSplash(false);
    Firebase::Crashlytics::Crashlytics::LogException(std::runtime_error(response->ErrorMessage()));
    ModalStruct modal;
    modal.Title = "Erro!";
    modal.Description = std::string(LOGIN_ERROR_TEXT) + response->ErrorMessage();
    modal.ErrorCode = 0;
    modal.OnClickContinue = [] { BaseController::Hide(GenericModalController::SCENE_NAME); };
    modal.OnClickContinueText = "Confirmar";
    BaseDataController<ModalStruct>::Show(modal, GenericModalController::SCENE_NAME,
                                          engine::LoadSceneMode::Additive, false);
}

void LoginWithAppleButton::Hide() {
    if (!_canvasGroup) {
        return;
    }
    // Zero opacity alone would leave an unseen button that still takes taps, so input is switched
    // off as well.
    _canvasGroup->Alpha = 0;
    _canvasGroup->Interactable = false;
    _canvasGroup->BlocksRaycasts = false;
}

void LoginWithAppleButton::DisplayButton() {
    if (!_canvasGroup) {
        return;
    }
    _canvasGroup->Interactable = false;
    _canvasGroup->BlocksRaycasts = false;
}
