// The Apple sign-in button: follows the outcome of every login published on the event bus. A
// successful login hides it and lets the splash offer Apple sign-in; a failed one withdraws that
// offer, files a non-fatal crash report and tells the player in the one-button dialog, leaving
// the button as it was.
//
// Main thread only. Needs a canvas group on its own object.
#pragma once

#include "backend/NetworkEvents.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"

class LoginWithAppleButton : public engine::Component {
public:
    static constexpr const char* LOGIN_ERROR_TEXT = "Houve um erro ao realizar o login! \n\n ";

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLoginEvent(Kavrik::Backend::NetworkEvents::LoginEvent eventData);
    void Hide();
    // Nothing calls it. Despite its name it leaves the button inert, as a successful login
    // does, without changing its opacity.
    void DisplayButton();

    engine::Ref<engine::CanvasGroup> _canvasGroup;
};
