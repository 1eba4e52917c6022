/*
 * Opens a float WAV file through libsndfile and appends interleaved frames to it. Each writer owns
 * its file handle from `Open` until its destructor closes it. Failures come back as values
 * carrying libsndfile's message.
 */
#include "engine/WavWriter.hpp"

#include "engine/AudioClip.hpp"

#include <sndfile.h>

namespace engine {

Result<std::unique_ptr<WavWriter>> WavWriter::Open(const std::filesystem::path& file) {
    SF_INFO info{};
    info.samplerate = AudioClip::SAMPLE_RATE;
    info.channels = AudioClip::CHANNELS;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sound = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!sound) {
        // No handle exists yet, so the library's global error is asked for.
        return Failure{"WavWriter: cannot create " + file.string() + ": " + sf_strerror(nullptr)};
    }
    // Rewrites the header after every write, so an abrupt end leaves a playable file.
    sf_command(sound, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return std::unique_ptr<WavWriter>(new WavWriter(sound, file));
}

WavWriter::WavWriter(SNDFILE* file, std::filesystem::path path)
    : m_file(file), m_path(std::move(path)) {}

WavWriter::~WavWriter() {
    sf_close(m_file);
}

Status WavWriter::Write(const float* interleaved, std::size_t frames) {
    const auto count = static_cast<sf_count_t>(frames);
    // Counts frames, not single floats. A short write is a failure, and its frames are not added
    // to `m_written`.
    if (sf_writef_float(m_file, interleaved, count) != count) {
        return Failure{"WavWriter: cannot write " + m_path.string() + ": " + sf_strerror(m_file)};
    }
    m_written += count;
    return {};
}

} // namespace engine
