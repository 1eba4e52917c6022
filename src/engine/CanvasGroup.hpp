// Opacity and tap handling for a widget and everything below it.
//
// Main thread only. `Interactable` false or `BlocksRaycasts` false on any enclosing group stops
// taps on the buttons inside it, unless a group in between ignores its parents.
#pragma once

#include "engine/Component.hpp"

namespace engine {

class CanvasGroup : public Component {
public:
    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;
    bool IgnoreParentGroups = false;
};

} // namespace engine
