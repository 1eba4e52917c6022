#include "engine/AudioMix.hpp"

#include "engine/AudioSource.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr std::size_t CHANNELS = AudioClip::CHANNELS;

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

// A volume in [0, most]; one that is not a number (a stored setting, say) is silence, since a NaN
// would spoil every sample it is added to.
float UsableVolume(float volume, float most) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, most);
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
    source->m_samples.reset();
    source->m_samplesOf.reset();
}

void AudioMix::KeepForPull() {
    m_kept = true;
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
    if (!m_kept) {
        return;
    }
    for (float& sample : m_scratch) {
        sample = SoftClip(sample);
    }

    std::lock_guard lock(m_bufferMutex);
    m_buffer.insert(m_buffer.end(), m_scratch.begin(), m_scratch.end());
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
    if (source.m_samplesOf != source.Clip) {
        source.m_samples = source.Clip->Hold();
        source.m_samplesOf = source.Clip;
    }
    if (!source.m_samples) {
        return false;
    }
    const float* samples = source.m_samples->data();
    // A mono clip's one sample a frame goes to both channels.
    const bool mono = source.Clip->Channels() == 1;
    const std::size_t width = mono ? 1 : CHANNELS;
    const auto length = static_cast<std::int64_t>(source.m_samples->size() / width);
    if (length == 0) {
        return false;
    }
    const double end = static_cast<double>(length);
    // A pitch that is not a number would make positions that are not either.
    const double pitch =
        std::isnan(source.Pitch) ? 1.0 : std::clamp(static_cast<double>(source.Pitch), -3.0, 3.0);
    const float gain = UsableVolume(source.Volume, 1.0f) *
                       (source.OutputGroup ? UsableVolume(source.OutputGroup->Volume, 1e9f) : 1.0f);
    const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(
        source.m_startFrame - m_rendered, 0, static_cast<std::int64_t>(frames)));
    if (skip == frames) {
        return true;
    }
    if (!source.m_voiceStarted) {
        source.m_voiceStarted = true;
        source.m_position = pitch < 0 ? end - 1 : 0.0;
    }
    const bool loop = source.Loop;
    float* out = m_scratch.data() + skip * CHANNELS;
    std::size_t count = frames - skip;
    double position = source.m_position;
    // A looping voice reads at its position modulo the clip; the remainder is exact, so wrapping
    // only when the position has left the clip gives the same positions as wrapping every frame.
    const auto wrap = [end](double at) {
        if (at >= end || at < 0) {
            at = std::fmod(at, end);
            if (at < 0) {
                at += end;
            }
        }
        return at;
    };

    if (loop) {
        position = wrap(position);
    }
    if (pitch == 1.0 && position >= 0 && position < end && position == std::floor(position)) {
        // Whole frames at the clip's own rate: no interpolation, a run up to the clip's end at a
        // time, the same samples as the general loop below (its fraction is 0 here).
        auto at = static_cast<std::int64_t>(position);
        while (count > 0) {
            if (at == length) {
                at = 0; // only a looping voice gets here
            }
            const auto run = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(count), length - at));
            const float* from = samples + static_cast<std::size_t>(at) * width;
            if (mono) {
                for (std::size_t k = 0; k < run; ++k) {
                    const float sample = gain * from[k];
                    out[k * CHANNELS] += sample;
                    out[k * CHANNELS + 1] += sample;
                }
            } else {
                for (std::size_t k = 0; k < run * CHANNELS; ++k) {
                    out[k] += gain * from[k];
                }
            }
            out += run * CHANNELS;
            count -= run;
            at += static_cast<std::int64_t>(run);
            if (at == length && !loop) {
                source.m_position = end;
                return false;
            }
        }
        source.m_position = static_cast<double>(at);
        return true;
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (loop) {
            position = wrap(position);
        }
        const auto first = std::min(static_cast<std::int64_t>(position), length - 1);
        const float fraction = static_cast<float>(position - static_cast<double>(first));
        // Across the loop seam the next frame is the clip's first; at the end of a one-shot
        // clip there is nothing after the last.
        std::int64_t next = first + 1;
        if (next == length) {
            next = loop ? 0 : first;
        }
        const float* a = samples + static_cast<std::size_t>(first) * width;
        const float* b = samples + static_cast<std::size_t>(next) * width;
        for (std::size_t channel = 0; channel < CHANNELS; ++channel) {
            const std::size_t from = mono ? 0 : channel;
            out[i * CHANNELS + channel] += gain * (a[from] + (b[from] - a[from]) * fraction);
        }
        position += pitch;
        if (!loop && (position < 0 || position >= end)) {
            source.m_position = position;
            return false;
        }
    }
    source.m_position = position;
    return true;
}

} // namespace engine
