// A tappable button. `Click()` is a tap: it reaches the listeners only when the button can take
// taps (active, enabled, interactable, not shut off by an enclosing canvas group). A pointer
// click on it (see `EventSystem.hpp`) is the same tap.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/PointerEvents.hpp"

#include <string>

namespace engine {

class Button : public Component, public IPointerClickHandler {
public:
    bool Interactable = true;
    Event<> OnClick;

    bool IsInteractable() const;
    // Returns whether the tap reached the listeners.
    bool Click();
    // What the button says: the first text on its object or among its children, depth-first;
    // empty when there is none.
    std::string Label() const;

    void OnPointerClick(const PointerEventData&) override { Click(); }
};

} // namespace engine
