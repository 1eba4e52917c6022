// A sound player on a game object: a clip with volume, pitch, loop and an output group, played at
// once or after a delay by the software mix.
//
// Main thread only. `IsPlaying` follows the mix, which renders each frame's time on the engine
// clock (unscaled): it is true from `Play`/`PlayDelayed` (the delay counts as playing) until
// `Stop`, or until a non-looping clip has played through, which takes length / |pitch|. Disabling
// or destroying the source, or unloading its scene, stops it. Volume is used clamped to [0, 1]
// and pitch to [-3, 3] (a volume that is not a number as 0, such a pitch as 1); a negative pitch
// plays backwards from the end.
// Not supported: pause, seeking, 3D position, priorities, play-on-awake.
#pragma once

#include "engine/AudioClip.hpp"
#include "engine/AudioMixer.hpp"
#include "engine/Component.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> Clip;
    float Volume = 1;
    float Pitch = 1;
    bool Loop = false;
    // Null plays straight into the mix.
    std::shared_ptr<AudioMixerGroup> OutputGroup;

    // Plays the clip from its start; restarts a source that is already playing.
    void Play();
    // As `Play`, starting `seconds` from now (to the sample).
    void PlayDelayed(double seconds);
    // Stops, cancelling a pending delayed start.
    void Stop();
    bool IsPlaying() const { return m_playing; }

protected:
    void OnDisable() override;

private:
    friend class AudioMix;

    bool m_playing = false;
    bool m_voiceStarted = false;   // the first sample has been rendered
    std::int64_t m_startFrame = 0; // on the mix's timeline
    double m_position = 0;         // in clip frames
    // The samples the mix reads, held while it plays them, and the clip they are of.
    std::shared_ptr<const std::vector<float>> m_samples;
    std::shared_ptr<AudioClip> m_samplesOf;
};

} // namespace engine
