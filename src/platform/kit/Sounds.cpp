/*
 * Chooses between raising the cue and logging it by counting the listeners at each call.
 */
#include "platform/kit/Sounds.hpp"

#include "engine/Log.hpp"

namespace kit {

void Sounds::PlayButtonClicked() {
    if (ButtonClicked.ListenerCount() == 0) {
        engine::Log::Info("kit: button sound");
        return;
    }
    ButtonClicked.Invoke();
}

} // namespace kit
