/*
 * Watches for the back key each frame and shows or hides the confirmation box; quitting happens
 * only through `button_exit`.
 */
#include "ui/ExitGameConfirmation.hpp"

#include "engine/Application.hpp"
#include "engine/Input.hpp"

void ExitGameConfirmation::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        // Pressing the key again leaves the box open, as this path never hides it.
        enable_confirmation();
    }
}

void ExitGameConfirmation::enable_confirmation() {
    if (messageBox) {
        messageBox->SetActive(true);
    }
}

void ExitGameConfirmation::disable_confirmation() {
    if (messageBox) {
        messageBox->SetActive(false);
    }
}

void ExitGameConfirmation::button_exit() {
    engine::Application::Quit();
}
