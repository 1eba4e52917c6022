// The kit's interface events: the actions its menus and buttons trigger.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"

namespace kit {

class GUIEvents : public engine::Component {
public:
    static constexpr const char* GAME_SCENE = "game";

    // The button sound, then the game scene replaces every open scene (loaded on a later frame).
    void Play();
};

} // namespace kit
