// The kit's warnings to the player (a locked level, no lives left): lines of its localised table
// that it shows in no box of its own. Whoever integrates it connects `Shown` to its warning box.
//
// Main thread only.
#pragma once

#include "engine/Event.hpp"

namespace kit {

class Warnings {
public:
    Warnings() = delete;

    // Raised with the id of a `LocalizedText` line.
    inline static engine::Event<int> Shown;

    // Logs the line ("kit: warning: Nível bloqueado"), so that a program without a box still
    // tells it, and raises Shown.
    static void Show(int lineId);
};

} // namespace kit
