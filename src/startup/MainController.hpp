// The "main" scene's controller: the menu in front of the level map. Play waits a moment, hands
// over to the kit and shows the loading indicator; the Apple sign-in button shows until the
// player may no longer sign in with Apple.
//
// Main thread only.
#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "platform/kit/GUIEvents.hpp"

class MainController : public engine::Component {
public:
    static constexpr const char* CAN_LOGIN_APPLE = "CanLoginApple";
    // Real time, so that a paused game does not hold the player on the menu.
    static constexpr double PLAY_DELAY_SECONDS = 1.5;

    engine::Ref<kit::GUIEvents> _guiEvents;
    engine::Ref<engine::GameObject> _loading;
    engine::Ref<engine::GameObject> _appleLoginButton;
    engine::Ref<engine::GameObject> _appleModalConfirm;
    engine::Ref<engine::Button> _playButton;
    engine::Ref<engine::Button> _continueButton;
    engine::Ref<engine::Button> _backToLogin;

protected:
    void Start() override;
    void Update() override;

private:
    // Every tap starts its own: repeated taps hand over repeatedly.
    engine::Routine GoToMap();
};
