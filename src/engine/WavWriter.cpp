#include "engine/WavWriter.hpp"

#include "engine/AtomicFile.hpp"
#include "engine/AudioClip.hpp"

#include <cerrno>
#include <cstring>
#include <sndfile.h>
#include <unistd.h>

namespace engine {

Result<std::unique_ptr<WavWriter>> WavWriter::Open(const std::filesystem::path& file) {
    auto aside = AtomicFile::Create(file);
    if (!aside) {
        return Failure{"WavWriter: " + aside.Error()};
    }
    // libsndfile gets a descriptor of its own, which it keeps writing through after the rename.
    const int fd = ::dup(aside->Descriptor());
    if (fd < 0) {
        return Failure{"WavWriter: cannot write " + file.string() + ": " + std::strerror(errno)};
    }
    SF_INFO info{};
    info.samplerate = AudioClip::SAMPLE_RATE;
    info.channels = AudioClip::CHANNELS;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sound = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!sound) {
        ::close(fd);
        return Failure{"WavWriter: cannot write " + file.string() + ": " + sf_strerror(nullptr)};
    }
    // Rewrites the header after every write, so an abrupt end leaves a playable file.
    sf_command(sound, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    // The peak chunk carries the time of writing, which would make two recordings of one run
    // differ.
    sf_command(sound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // In place at once, holding its header: the file grows as the run plays, and a kill leaves
    // everything written before it where the user looks.
    if (auto renamed = aside->Commit(); !renamed) {
        sf_close(sound);
        return Failure{"WavWriter: " + renamed.Error()};
    }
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
