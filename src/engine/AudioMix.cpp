#include "engine/AudioMix.hpp"

#include "engine/AudioSource.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int CHANNELS = AudioClip::CHANNELS;

// Linear up to the knee, then bends smoothly (same slope at the knee) towards, never past, 1.
float SoftClip(float x) {
    constexpr float KNEE = 0.8f;
    const float magnitude = std::fabs(x);
    if (magnitude <= KNEE) {
        return x;
    }
    const float bent = KNEE + (1 - KNEE) * std::tanh((magnitude - KNEE) / (1 - KNEE));
    return std::copysign(std::min(bent, 1.0f), x);
}

} // namespace

AudioMix::AudioMix(Runtime& runtime) : m_runtime(runtime) {
    m_runtime.AddFrameHook([this] { RenderFrame(); });
}

void AudioMix::Add(AudioSource* source) {
    m_sources.push_back(source);
}

void AudioMix::Remove(AudioSource* source) {
    std::erase(m_sources, source);
}

std::size_t AudioMix::Pull(float* interleaved, std::size_t frames) {
    std::lock_guard lock(m_bufferMutex);
    const std::size_t count = std::min(frames, m_buffer.size() / CHANNELS);
    const auto end = m_buffer.begin() + static_cast<std::ptrdiff_t>(count * CHANNELS);
    std::copy(m_buffer.begin(), end, interleaved);
    m_buffer.erase(m_buffer.begin(), end);
    return count;
}

std::size_t AudioMix::Buffered() const {
    std::lock_guard lock(m_bufferMutex);
    return m_buffer.size() / CHANNELS;
}

void AudioMix::RenderFrame() {
    const double elapsed = m_runtime.UnscaledDeltaTime();
    m_mixer.Advance(elapsed);
    m_seconds += elapsed;
    // From the total time, not frame by frame, so that rounding never accumulates; the small
    // allowance keeps a sum like 60 x (1/60) from falling a hair short of a whole sample.
    const auto due =
        static_cast<std::int64_t>(std::floor(m_seconds * AudioClip::SAMPLE_RATE + 1e-6));
    if (due > m_rendered) {
        Render(static_cast<std::size_t>(due - m_rendered));
    }
}

void AudioMix::Render(std::size_t frames) {
    m_scratch.assign(frames * CHANNELS, 0.0f);
    for (AudioSource* source : std::vector(m_sources)) {
        if (!RenderVoice(*source, frames)) {
            source->m_playing = false;
            Remove(source);
        }
    }
    m_rendered += static_cast<std::int64_t>(frames);

    std::lock_guard lock(m_bufferMutex);
    for (float sample : m_scratch) {
        m_buffer.push_back(SoftClip(sample));
    }
    const std::size_t limit = MAX_BUFFERED_FRAMES * CHANNELS;
    if (m_buffer.size() > limit) {
        m_buffer.erase(m_buffer.begin(),
                       m_buffer.begin() + static_cast<std::ptrdiff_t>(m_buffer.size() - limit));
    }
}

bool AudioMix::RenderVoice(AudioSource& source, std::size_t frames) {
    if (!source.Clip) {
        return false;
    }
    const std::vector<float>& samples = source.Clip->Samples();
    const auto length = static_cast<std::int64_t>(source.Clip->Frames());
    if (length == 0) {
        return false;
    }
    const double pitch = std::clamp(static_cast<double>(source.Pitch), -3.0, 3.0);
    const float gain = std::clamp(source.Volume, 0.0f, 1.0f) *
                       (source.OutputGroup ? std::max(source.OutputGroup->Volume, 0.0f) : 1.0f);
    const std::int64_t skip = std::clamp<std::int64_t>(source.m_startFrame - m_rendered, 0,
                                                       static_cast<std::int64_t>(frames));
    for (auto i = static_cast<std::size_t>(skip); i < frames; ++i) {
        if (!source.m_voiceStarted) {
            source.m_voiceStarted = true;
            source.m_position = pitch < 0 ? static_cast<double>(length - 1) : 0.0;
        }
        double position = source.m_position;
        if (source.Loop) {
            position = std::fmod(position, static_cast<double>(length));
            if (position < 0) {
                position += static_cast<double>(length);
            }
        }
        const auto first = std::min(static_cast<std::int64_t>(position), length - 1);
        const float fraction = static_cast<float>(position - static_cast<double>(first));
        // Across the loop seam the next frame is the clip's first; at the end of a one-shot
        // clip there is nothing after the last.
        std::int64_t next = first + 1;
        if (next == length) {
            next = source.Loop ? 0 : first;
        }
        for (int channel = 0; channel < CHANNELS; ++channel) {
            const float a = samples[static_cast<std::size_t>(first * CHANNELS + channel)];
            const float b = samples[static_cast<std::size_t>(next * CHANNELS + channel)];
            m_scratch[i * CHANNELS + static_cast<std::size_t>(channel)] +=
                gain * (a + (b - a) * fraction);
        }
        source.m_position = position + pitch;
        if (!source.Loop &&
            (source.m_position < 0 || source.m_position >= static_cast<double>(length))) {
            return false;
        }
    }
    return true;
}

} // namespace engine
