/*
 * Takes the player from the opening vignette to the "main" scene through a chain of callbacks.
 * When the vignette finishes, the connection is checked and a Google Play login requested; its
 * outcome comes back as a LoginEvent, not as a return value. Success runs the account steps one
 * after another and ends in Finish. Failure offers an anonymous login or quitting, and a missing
 * connection leaves quitting as the choice. Callbacks hold an engine::Ref to the controller, since
 * they may run after the call that set them up has returned.
 */
#include "startup/SplashController.hpp"

#include "backend/InternetConnection.hpp"
#include "backend/NetworkManager.hpp"
#include "backend/UserData.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Tween.hpp"
#include "framework/core/BaseDataController.hpp"
#include "framework/core/DataEvent.hpp"
#include "platform/firebase/Crashlytics.hpp"
#include "startup/VinhetaController.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/ModalStruct.hpp"

#include <stdexcept>

namespace {

using Kavrik::Backend::NetworkEvents;
using Kavrik::Backend::NetworkManager;
using Vantrel::DataEvent::DataEvent;

void QuitApplication() {
    engine::Application::Quit();
}

// Used by both connection checks, which differ in the title alone. Continue quits the application,
// so there is no retry from this dialog.
void ShowNoConnection(const char* title) {
    ModalStruct modal;
    modal.Title = title;
    modal.Description = SplashController::NO_CONNECTION_TEXT;
    modal.ErrorCode = 0;
    modal.OnClickContinue = QuitApplication;
    BaseDataController<ModalStruct>::Show(modal, GenericModalController::SCENE_NAME,
                                          engine::LoadSceneMode::Additive, false);
}

// The splash may ask for a login before the scene-surviving manager exists only by a fault
// in the scene's content; say so instead of crashing.
NetworkManager* Manager() {
    // The error is logged but null is still returned, so callers test the pointer before logging
    // in.
    if (!NetworkManager::Instance) {
        engine::Log::Error("SplashController: there is no NetworkManager to log in with");
    }
    return NetworkManager::Instance.Get();
}

} // namespace

// Login events are heard only while the component is enabled; OnDisable removes the same handler,
// so that no event is delivered to a disabled splash.
void SplashController::OnEnable() {
    DataEvent::Register<NetworkEvents::LoginEvent>(this, &SplashController::OnLoginEvent);
}

void SplashController::OnDisable() {
    DataEvent::Unregister<NetworkEvents::LoginEvent>(this, &SplashController::OnLoginEvent);
}

void SplashController::Start() {
    _dataUser = Project::Shared::Scripts::UserData::GetData();
    engine::Ref<SplashController> self = this;
    VinhetaStruct vinheta;
    // The vignette scene is loaded on top of this one, which stays loaded to receive the callback.
    vinheta.OnFinishVinheta = [self] {
        if (self) {
            self->OnVinhetaFinished();
        }
    };
    BaseDataController<VinhetaStruct>::Show(vinheta, VinhetaController::SCENE_NAME,
                                            engine::LoadSceneMode::Additive, false);
}

void SplashController::OnVinhetaFinished() {
    engine::Ref<SplashController> self = this;
    Utility::InternetConnection::CheckConnection([self](bool connected) {
        // The answer may come after the splash is gone; nothing is shown or started then.
        if (!self) {
            return;
        }
        if (!connected) {
            ShowNoConnection("OPS!");
            return;
        }
        if (self->canvasSplash) {
            engine::FadeTo(*self->canvasSplash, 1, 0);
        }
        engine::Screen::SetSleepTimeout(engine::Screen::NEVER_SLEEP);
        if (NetworkManager* manager = Manager()) {
            manager->GooglePlayLogin();
        }
    });
}

// Sorts the outcome three ways: no response is ignored, a response without an error goes on to
// OnLogin, and an error is recorded and put to the player.
void SplashController::OnLoginEvent(NetworkEvents::LoginEvent eventData) {
    const auto& response = eventData.Response();
    if (!response) {
        return;
    }
    if (!response->HasError()) {
        OnLogin(*response);
        return;
    }
    // The exception object is only handed to the crash reports, not thrown, so the dialog below
    // still follows.
    Firebase::Crashlytics::Crashlytics::LogException(std::runtime_error(response->ErrorMessage()));
    engine::Ref<SplashController> self = this;
    ModalStruct modal;
    modal.Title = "Erro!";
    modal.Description = std::string(LOGIN_ERROR_TEXT) + response->ErrorMessage();
    modal.ErrorCode = 0;
    // Continue leads to a second login by another route, whereas cancel quits.
    modal.OnClickContinue = [self] {
        if (self) {
            self->EnterAnonymously();
        }
    };
    modal.OnClickCancel = QuitApplication;
    modal.OnClickContinueText = "Entrar anonimamente";
    modal.OnclickCancelText = "Fechar";
    BaseDataController<ModalStruct>::Show(modal, DoubleModalController::SCENE_NAME,
                                          engine::LoadSceneMode::Additive, false);
}

void SplashController::EnterAnonymously() {
    engine::Ref<SplashController> self = this;
    // The connection is checked afresh, as it may have dropped while the dialog was open.
    Utility::InternetConnection::CheckConnection([self](bool connected) {
        if (!self) {
            return;
        }
        if (!connected) {
            ShowNoConnection("Aviso");
            return;
        }
        if (NetworkManager* manager = Manager()) {
            manager->CustomIdLogin();
        }
    });
    // The dialog closes itself again after this action; the second request finds it closing.
    BaseController::Hide(DoubleModalController::SCENE_NAME);
}

// Each step starts from the callback of the one before: user update, then info, then inventory,
// then Finish. A step that does not call back stops the chain, and "main" is not loaded.
void SplashController::OnLogin(const Kavrik::Backend::LoginResponse& login) {
    engine::Ref<SplashController> self = this;
    SetUserUpdate(login, [self] {
        self->GetInfo([self] { self->GetUserInventory([self] { self->Finish(); }); });
    });
}

void SplashController::Finish() {
    // Done before the scene change, because loading "main" in Single mode replaces the splash
    // scene.
    UpdatingUserStats();
    if (canvasSplash) {
        engine::FadeTo(*canvasSplash, 1, 0);
    }
    engine::Screen::SetSleepTimeout(engine::Screen::NEVER_SLEEP);
    engine::SceneManager::LoadSceneAsync("main", engine::LoadSceneMode::Single);
}

// Unlike the connection dialog, continue here only hides the dialog: it neither quits nor resumes
// the login steps.
void SplashController::OnError(const PlayFab::PlayFabError& error) {
    ModalStruct modal;
    modal.Title = "Erro!";
    modal.Description = error.ErrorMessage;
    modal.ErrorCode = 0;
    modal.OnClickContinue = [] { BaseController::Hide(GenericModalController::SCENE_NAME); };
    BaseDataController<ModalStruct>::Show(modal, GenericModalController::SCENE_NAME,
                                          engine::LoadSceneMode::Additive, false);
}
