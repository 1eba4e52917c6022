/*
 * Finds a button by label, waits until it has been seen on two calls in a row, then logs and
 * clicks it. The wait lives in `m_candidate`, which IsReady alone changes, and the history in
 * `m_tapped`, which Note fills for the tapper's own taps and the pointer's alike. One tapper
 * follows one candidate at a time, so waiting for two buttons in turn on the same frames would
 * keep restarting the wait.
 */
#include "app/ButtonTapper.hpp"

#include "app/OnScreen.hpp"
#include "engine/GameObject.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Log.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>

namespace app {

bool ButtonTapper::TapWhenReady(std::string_view label, bool onceEach) {
    engine::Button* button = OnScreen::TappableButton(label);
    // A button already tapped is treated as not found, which also makes IsReady forget its
    // candidate.
    if (button && onceEach && WasTapped(*button)) {
        button = nullptr;
    }
    return IsReady(button) && Tap(*button);
}

// The first call with a button remembers it and returns false; the next call with the same one
// returns true and forgets it, so another tap takes two calls again. A null or a different button
// in between restarts the wait.
bool ButtonTapper::IsReady(engine::Button* button) {
    if (!button || m_candidate.Get() != button) {
        m_candidate = button;
        return false;
    }
    m_candidate = nullptr;
    return true;
}

bool ButtonTapper::Tap(engine::Button& button) {
    // Only an interface widget has a place on the screen of its own.
    std::optional<engine::Vector2> centre;
    if (const auto* item = engine::InterfaceLayout::Current().Find(*button.GetGameObject())) {
        const engine::Rect placed = item->screen;
        centre = engine::Vector2{placed.x + placed.width / 2, placed.y + placed.height / 2};
    }
    // Noted before the click, since a listener may change the label or destroy the button.
    Note(button, centre);
    return button.Click();
}

void ButtonTapper::Clicked(engine::Component& handler, engine::Vector2 position) {
    // A button that cannot take the tap still takes the click, which reaches no listener.
    if (auto* button = dynamic_cast<engine::Button*>(&handler);
        button && button->IsInteractable()) {
        Note(*button, position);
    }
}

bool ButtonTapper::WasTapped(const engine::Button& button) {
    return std::any_of(
        m_tapped.begin(), m_tapped.end(),
        [&](const engine::Ref<engine::Button>& tapped) { return tapped.Get() == &button; });
}

void ButtonTapper::Note(engine::Button& button, std::optional<engine::Vector2> position) {
    const std::string label = button.Label();
    std::string line =
        "shell: tap " + (label.empty() ? "object \"" + button.GetGameObject()->GetName() + "\""
                                       : "\"" + label + "\"");
    if (position) {
        line += fmt::format(" at {} {}", std::lround(position->x), std::lround(position->y));
    }
    engine::Log::Info(line);
    // References to destroyed buttons are dropped here, so the list does not grow with every
    // scene. A button tapped twice is listed twice, which WasTapped does not mind.
    std::erase_if(m_tapped, [](const engine::Ref<engine::Button>& tapped) { return !tapped; });
    m_tapped.emplace_back(&button);
}

} // namespace app
