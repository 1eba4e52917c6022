/*
 * Starts a voice by placing its first frame on the mix's timeline and registering the source with
 * the mix, which from then on moves the position and ends the voice. Stopping unregisters it.
 */
#include "engine/AudioSource.hpp"

#include "engine/AudioMix.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <cmath>

namespace engine {

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(double seconds) {
    if (!Clip || Clip->Frames() == 0) {
        Log::Error("AudioSource: \"" + GetGameObject()->GetName() + "\" has no clip to play");
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Error("AudioSource: \"" + GetGameObject()->GetName() +
                   "\" cannot play while it is disabled or its object is inactive");
        return;
    }
    AudioMix& mix = Runtime::Current().GetService<AudioMix>();
    const double delay = seconds > 0 ? seconds : 0;
    // At 48 kHz a delay of 0.5 seconds starts the voice 24000 frames after those already rendered.
    m_startFrame = mix.RenderedFrames() + std::llround(delay * AudioClip::SAMPLE_RATE);
    m_voiceStarted = false;
    m_position = 0;
    // A restart only resets the fields above; registering twice would render the source twice per
    // frame.
    if (!m_playing) {
        m_playing = true;
        mix.Add(this);
    }
}

void AudioSource::Stop() {
    if (!m_playing) {
        return;
    }
    m_playing = false;
    Runtime::Current().GetService<AudioMix>().Remove(this);
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace engine
