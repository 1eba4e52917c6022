/*
 * Shows a line by its id and leaves the hiding to a timed routine.
 */
#include "ui/WarningTextBox.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

void WarningTextBox::Awake() {
    if (!instance) {
        instance = this;
    }
}

void WarningTextBox::ShowText(int message, float time) {
    // Otherwise the old timer would hide the new line early: after a 3 second warning, one shown 2
    // seconds later would vanish after 1.
    StopAllCoroutines();
    if (!text) {
        engine::Log::Error("WarningTextBox: no text to show on " + GetGameObject()->GetName());
        return;
    }
    text->SetId(message);
    text->GetGameObject()->SetActive(true);
    StartCoroutine(HideAfter(time));
}

engine::Routine WarningTextBox::HideAfter(float time) {
    co_await engine::WaitForSeconds(time);
    if (text) {
        text->GetGameObject()->SetActive(false);
    }
}
