/*
 * Decodes sound files into interleaved float samples at one fixed rate and shares them with
 * whoever plays them. `Load` rejects unusable files before allocating, converts the rate where
 * needed and wraps the result through `FromSamples`. A clip read from a file gives up its own
 * strong reference at the first `Hold`, so the memory is freed with the last holder and a later
 * `Hold` decodes the file again. `Samples` pins the data for the clip's lifetime instead, and
 * clips without a file always keep theirs.
 */
#include "engine/AudioClip.hpp"

#include "engine/Log.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <samplerate.h>
#include <sndfile.h>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
namespace {

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// libsndfile plays what is there of a cut-off WAV and only notes in its log that the data
// chunk "should be" shorter than its header says; a clip cut off like that is a broken asset.
bool ClaimsMoreDataThanItHolds(SNDFILE* sound) {
    // Log text beyond this buffer is not examined; the scan ends at the first null.
    std::string log(4096, '\0');
    sf_command(sound, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    for (std::size_t line = 0; line < log.size() && log[line] != '\0';) {
        // Without a further newline `find` returns `npos`, which `min` clamps to the buffer's end,
        // so an unterminated last line is still checked.
        const std::size_t end = std::min(log.find('\n', line), log.size());
        const std::string_view text(log.data() + line, end - line);
        if (text.starts_with("data") && text.find("should be") != std::string_view::npos) {
            return true;
        }
        line = end + 1;
    }
    return false;
}

} // namespace

Result<std::shared_ptr<AudioClip>> AudioClip::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> sound(sf_open(name.c_str(), SFM_READ, &info));
    if (!sound) {
        // No handle exists after a failed open, and a null one asks libsndfile for the error of
        // that open.
        return Failure{"AudioClip: " + name +
                       " is not a readable sound file: " + sf_strerror(nullptr)};
    }
    if (info.channels != 1 && info.channels != 2) {
        return Failure{"AudioClip: " + name + " has " + std::to_string(info.channels) +
                       " channels; only mono and stereo are played"};
    }
    if (info.frames <= 0 || info.samplerate <= 0) {
        return Failure{"AudioClip: " + name + " holds no samples"};
    }
    // libsndfile reads the length of an Ogg stream from its last page; one cut off has none.
    if (info.frames == SF_COUNT_MAX) {
        return Failure{"AudioClip: " + name + " is truncated: its stream ends before its last " +
                       "page, so its length is unknown"};
    }
    if (ClaimsMoreDataThanItHolds(sound.get())) {
        return Failure{"AudioClip: " + name + " is truncated: its header promises more samples " +
                       "than the file holds"};
    }
    // In floating point, as a header's frame count times the rate ratio overflows integers.
    const double ratio = static_cast<double>(SAMPLE_RATE) / info.samplerate;
    // An upper bound with one spare frame for the converter's rounding: 24000 frames at 24 kHz
    // have ratio 2 and give 48001. It is tested before any buffer is made, so a huge frame count
    // in a header cannot demand the memory.
    const double convertedFrames = std::ceil(static_cast<double>(info.frames) * ratio) + 1;
    if (convertedFrames > static_cast<double>(MAX_FRAMES)) {
        return Failure{fmt::format("AudioClip: {} is too long: {:.0f} seconds of sound where a "
                                   "clip holds at most {}",
                                   name, static_cast<double>(info.frames) / info.samplerate,
                                   MAX_SECONDS)};
    }
    std::vector<float> read(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(sound.get(), read.data(), info.frames);
    if (got != info.frames) {
        return Failure{"AudioClip: " + name + " is truncated: " + std::to_string(got) + " of " +
                       std::to_string(info.frames) + " frames could be read"};
    }

    if (info.samplerate != SAMPLE_RATE) {
        std::vector<float> converted(static_cast<std::size_t>(convertedFrames) * info.channels);
        SRC_DATA data{};
        data.data_in = read.data();
        data.input_frames = static_cast<long>(info.frames);
        data.data_out = converted.data();
        // Counted in frames, not samples: this is the room available per channel.
        data.output_frames = static_cast<long>(converted.size() / info.channels);
        data.end_of_input = 1;
        data.src_ratio = ratio;
        if (const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, info.channels);
            error != 0) {
            return Failure{"AudioClip: cannot convert " + name +
                           " to 48 kHz: " + src_strerror(error)};
        }
        // The converter may produce fewer frames than there was room for; without the cut the clip
        // would end in leftover zeros.
        converted.resize(static_cast<std::size_t>(data.output_frames_gen) * info.channels);
        read = std::move(converted);
    }
    // The frame count was positive above, so only a conversion that yielded nothing gets here.
    if (read.empty()) {
        return Failure{"AudioClip: " + name + " holds no samples"};
    }
    auto clip = FromSamples(std::move(read), info.channels);
    // Setting the file is what lets `Hold` release the samples, as they can now be read again.
    clip->m_file = file;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
    auto clip = Load(file);
    if (!clip) {
        Log::Error(clip.Error());
        return nullptr;
    }
    return std::move(clip).Value();
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> interleaved, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->m_channels = channels == 1 ? 1 : CHANNELS;
    const auto width = static_cast<std::size_t>(clip->m_channels);
    // Drops an incomplete last frame: 7 samples at width 2 become 7 / 2 * 2 = 6, which is 3
    // frames.
    interleaved.resize(interleaved.size() / width * width);
    clip->m_frames = interleaved.size() / width;
    clip->m_kept = std::make_shared<const std::vector<float>>(std::move(interleaved));
    return clip;
}

// Tries the sources from cheapest to dearest: pinned, kept, still held by someone, then the file.
// The result is null when the file can no longer be loaded, so callers must check it.
std::shared_ptr<const std::vector<float>> AudioClip::Hold() const {
    // Samples that came from memory have no file to return from, so the clip never lets go of
    // them.
    if (m_file.empty()) {
        return m_kept;
    }
    if (m_pinned) {
        return m_pinned;
    }
    if (m_kept) {
        // From the first play on, the players' hold is what keeps the samples.
        m_held = m_kept;
        return std::exchange(m_kept, nullptr);
    }
    // While any earlier holder lives, overlapping plays share its one copy instead of decoding
    // another.
    if (SampleData held = m_held.lock()) {
        return held;
    }
    auto again = Load(m_file);
    if (!again) {
        Log::Error(again.Error());
        return nullptr;
    }
    // The samples are taken out of the temporary clip, and only a weak reference stays here, so
    // they again live as long as their holders.
    SampleData samples = std::move(again.Value()->m_kept);
    m_held = samples;
    return samples;
}

// True while `Hold` can answer from memory, without decoding the file.
bool AudioClip::Loaded() const {
    return m_kept || m_pinned || !m_held.expired();
}

const std::vector<float>& AudioClip::Samples() const {
    static const std::vector<float> none;
    // The returned reference needs an owner, hence the pin. After a failed load nothing is pinned:
    // the caller gets the shared empty vector and the next call tries the file again.
    if (!m_pinned) {
        m_pinned = Hold();
    }
    return m_pinned ? *m_pinned : none;
}

} // namespace engine
