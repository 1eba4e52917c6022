// The software mix: every frame it renders the frame's (unscaled) duration of every playing
// source into 48 kHz interleaved stereo float, through the mixer's group volumes and a soft
// limiter, and keeps the result for a consumer (a WAV file, the sound device) to pull once one has
// said it will (`KeepForPull`); until then the samples are rendered and dropped, so a run without
// sound holds none of them, while its sources advance and end as they would.
//
// A runtime service (`Runtime::GetService<AudioMix>()`), rendering from a frame hook, so in
// step 3 of each frame: a source played during a frame starts where that frame's time ends.
// Fractional samples carry over between frames, so the output never drifts from the clock, and
// on the simulated clock it is the same on every run. Rendering and the mixer are main thread
// only; `Pull` and `Buffered` may be called from any thread. When the consumer falls behind, the
// oldest samples beyond `MAX_BUFFERED_FRAMES` are dropped. Not supported: other rates or channel
// counts, effects, latency compensation.
#pragma once

#include "engine/AudioMixer.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace engine {

class AudioSource;
class Runtime;

class AudioMix {
public:
    static constexpr std::size_t MAX_BUFFERED_FRAMES = 48000 * 10;

    explicit AudioMix(Runtime& runtime);
    AudioMix(const AudioMix&) = delete;
    AudioMix& operator=(const AudioMix&) = delete;

    AudioMixer& Mixer() { return m_mixer; }

    // Frames rendered since the mix was made: the mix's "now".
    std::int64_t RenderedFrames() const { return m_rendered; }

    // From now on, keeps what is rendered for `Pull`. Called by the consumer before the frames
    // it wants rendered.
    void KeepForPull();
    // Copies up to `frames` rendered frames (two floats each) and returns how many it copied.
    std::size_t Pull(float* interleaved, std::size_t frames);
    std::size_t Buffered() const;

private:
    friend class AudioSource;
    void Add(AudioSource* source);
    void Remove(AudioSource* source);

    void RenderFrame();
    void Render(std::size_t frames);
    // Adds the source's samples for [m_rendered, m_rendered + frames) to m_scratch; false once
    // a non-looping clip has played through.
    bool RenderVoice(AudioSource& source, std::size_t frames);

    Runtime& m_runtime;
    AudioMixer m_mixer;
    std::vector<AudioSource*> m_sources;
    std::vector<float> m_scratch;
    double m_seconds = 0;
    std::int64_t m_rendered = 0;

    bool m_kept = false;
    mutable std::mutex m_bufferMutex;
    std::deque<float> m_buffer;
};

} // namespace engine
