// A tappable button. `Click()` is a tap: it reaches the listeners only when the button can take
// taps (active, enabled, interactable, not shut off by an enclosing canvas group).
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace engine {

class Button : public Component {
public:
    bool Interactable = true;
    Event<> OnClick;

    bool IsInteractable() const;
    // Returns whether the tap reached the listeners.
    bool Click();
};

} // namespace engine
