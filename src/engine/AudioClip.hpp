// A sound clip decoded into memory: read from a WAV, OGG or FLAC file, mono or stereo at any
// sample rate, and held as 48 kHz float so that the mix never converts: a mono clip keeps its one
// channel, which the mix plays on both sides, at half the memory of a stereo copy. A clip read
// from a file holds its samples from its load until the sources that play them have let go
// (`Hold`), and decodes its file again when played after that: a music that no longer plays
// costs no memory.
//
// Main thread only; samples handed out are immutable and may be read by any thread. Not
// supported: streaming, more than two channels, editing the samples after load, a file that
// changes while the clip exists (it is read again as it is then).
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
    std::size_t Frames() const { return m_frames; }
    double Length() const { return static_cast<double>(Frames()) / SAMPLE_RATE; }
    // The samples, interleaved when stereo, for a player to hold while it plays them; decoded
    // again when nobody holds them any longer. Null, with one error line, when the file can no
    // longer be read.
    std::shared_ptr<const std::vector<float>> Hold() const;
    // Whether the samples are in memory.
    bool Loaded() const;
    // The samples, kept in memory from now on (empty when the file can no longer be read).
    const std::vector<float>& Samples() const;

private:
    using SampleData = std::shared_ptr<const std::vector<float>>;

    std::filesystem::path m_file; // empty for samples given, which stay
    int m_channels = CHANNELS;
    std::size_t m_frames = 0;
    mutable SampleData m_kept;   // from the load to the first `Hold`
    mutable SampleData m_pinned; // from the first `Samples`
    mutable std::weak_ptr<const std::vector<float>> m_held;
};

} // namespace engine
