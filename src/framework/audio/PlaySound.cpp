/*
 * Forwards the component's `Name` to one of two static command calls chosen by `isMusic`, keeping
 * no playback state of its own.
 */
#include "framework/audio/PlaySound.hpp"

#include "framework/audio/SoundManagerStruct.hpp"

namespace Vantrel {

void PlaySound::Awake() {
    if (PlayOnAwake) {
        Play();
    }
}

void PlaySound::Play() {
    if (Name.empty()) {
        return;
    }
    if (isMusic) {
        SoundManagerStruct::PlayMusic(Name, false);
    } else {
        SoundManagerStruct::PlaySound(Name, 0, true);
    }
}

} // namespace Vantrel
