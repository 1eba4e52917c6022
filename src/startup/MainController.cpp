/*
 * Turns a tap on the play button into a delayed coroutine, and each frame matches the Apple button
 * to a stored preference.
 */
#include "startup/MainController.hpp"

#include "engine/PlayerPrefs.hpp"

void MainController::Start() {
    if (!_playButton) {
        return;
    }
    // The listener can outlive this component; the reference then tests false and the tap does
    // nothing.
    engine::Ref<MainController> self = this;
    _playButton->OnClick.AddListener([self] {
        if (self) {
            self->StartCoroutine(self->GoToMap());
        }
    });
}

void MainController::Update() {
    if (_appleLoginButton) {
        // The key's presence alone hides the button; its value is not read.
        _appleLoginButton->SetActive(!engine::PlayerPrefs::HasKey(CAN_LOGIN_APPLE));
    }
}

engine::Routine MainController::GoToMap() {
    co_await engine::WaitForSecondsRealtime(PLAY_DELAY_SECONDS);
    if (_guiEvents) {
        _guiEvents->Play();
    }
    if (_loading) {
        _loading->SetActive(true);
    }
}
