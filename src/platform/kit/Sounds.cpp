/*
 * Raises the sound cues for their listeners; the count is checked first, so a cue is either raised
 * or logged, not both.
 */
#include "platform/kit/Sounds.hpp"

#include "engine/Log.hpp"

#include <string>

namespace kit {

void Sounds::PlayButtonClicked() {
    if (ButtonClicked.ListenerCount() == 0) {
        engine::Log::Info("kit: button sound");
        return;
    }
    ButtonClicked.Invoke();
}

void Sounds::PlayMatch(int combo) {
    if (Matched.ListenerCount() == 0) {
        engine::Log::Info("kit: match sound, combo " + std::to_string(combo));
        return;
    }
    Matched.Invoke(combo);
}

} // namespace kit
