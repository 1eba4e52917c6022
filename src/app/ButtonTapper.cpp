/*
 * Taps a labelled button once two checks in a row find the same one, and remembers tapped buttons
 * for callers that want each tapped once.
 */
#include "app/ButtonTapper.hpp"

#include "app/OnScreen.hpp"
#include "engine/Log.hpp"

#include <algorithm>

namespace app {

bool ButtonTapper::TapWhenReady(std::string_view label, bool onceEach) {
    engine::Button* button = OnScreen::TappableButton(label);
    if (button && onceEach && WasTapped(*button)) {
        // Nulled instead of returning, so that IsReady also forgets the candidate.
        button = nullptr;
    }
    return IsReady(button) && Tap(*button);
}

bool ButtonTapper::IsReady(engine::Button* button) {
    if (!button || m_candidate.Get() != button) {
        m_candidate = button;
        return false;
    }
    // Another tap needs two new sightings.
    m_candidate = nullptr;
    return true;
}

bool ButtonTapper::Tap(engine::Button& button) {
    engine::Log::Info("shell: tap \"" + button.Label() + "\"");
    // References to destroyed buttons go first, keeping the list short.
    std::erase_if(m_tapped, [](const engine::Ref<engine::Button>& tapped) { return !tapped; });
    m_tapped.emplace_back(&button);
    return button.Click();
}

bool ButtonTapper::WasTapped(const engine::Button& button) {
    return std::any_of(
        m_tapped.begin(), m_tapped.end(),
        [&](const engine::Ref<engine::Button>& tapped) { return tapped.Get() == &button; });
}

} // namespace app
