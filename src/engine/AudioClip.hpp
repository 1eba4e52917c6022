// A sound clip decoded into memory: read once from a WAV, OGG or FLAC file, mono or stereo at any
// sample rate, and held as 48 kHz float so that the mix never converts: a mono clip keeps its one
// channel, which the mix plays on both sides, at half the memory of a stereo copy.
//
// Main thread for loading; the samples are immutable afterwards and may be read by any thread.
// Not supported: streaming, more than two channels, editing the samples after load.
#pragma once

#include "engine/Asset.hpp"
#include "engine/Result.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip : public Asset {
public:
    static constexpr int SAMPLE_RATE = 48000;
    // The channels of the mix; a clip holds one or this many.
    static constexpr int CHANNELS = 2;
    // The longest clip held: ten minutes, about 230 MB once converted to stereo.
    static constexpr int MAX_SECONDS = 600;
    static constexpr std::size_t MAX_FRAMES = std::size_t{SAMPLE_RATE} * MAX_SECONDS;
    // What `Resources::Load<AudioClip>` looks for under the assets folder.
    static constexpr std::array<std::string_view, 3> FILE_EXTENSIONS{"wav", "ogg", "flac"};

    // Fails, naming the file, when it is not readable audio, is truncated, holds no samples or
    // would be longer than `MAX_SECONDS` (checked before anything is allocated).
    static Result<std::shared_ptr<AudioClip>> Load(const std::filesystem::path& file);
    // As `Load`, for the resources: a failure is one error line and an absent clip.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file);
    // A clip from samples already at 48 kHz, interleaved when `channels` is 2 (generated sounds,
    // tests).
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleaved,
                                                  int channels = CHANNELS);

    // 1 or 2.
    int Channels() const { return m_channels; }
    // Frames of `Channels()` samples each.
    std::size_t Frames() const { return m_samples.size() / static_cast<std::size_t>(m_channels); }
    double Length() const { return static_cast<double>(Frames()) / SAMPLE_RATE; }
    const std::vector<float>& Samples() const { return m_samples; }

private:
    std::vector<float> m_samples;
    int m_channels = CHANNELS;
};

} // namespace engine
