// The kit's sound cues. The kit plays no audio itself: whoever integrates it connects these to
// its own audio.
//
// Main thread only.
#pragma once

#include "engine/Event.hpp"

namespace kit {

class Sounds {
public:
    Sounds() = delete;

    inline static engine::Event<> ButtonClicked;
    // Each clear on a level's board, with the move's combo: 1 for the move's own lines, one more
    // for each cascade after them.
    inline static engine::Event<int> Matched;

    // Raises ButtonClicked; with nobody listening it logs "kit: button sound" instead, so that
    // the cue is still visible in a program without audio.
    static void PlayButtonClicked();
    // Raises Matched, or logs "kit: match sound, combo N" with nobody listening.
    static void PlayMatch(int combo);
};

} // namespace kit
