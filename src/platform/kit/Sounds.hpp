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

    // Raises ButtonClicked; with nobody listening it logs "kit: button sound" instead, so that
    // the cue is still visible in a program without audio.
    static void PlayButtonClicked();
};

} // namespace kit
