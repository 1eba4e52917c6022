// Writes the software mix to a 48 kHz stereo WAV file (32-bit float samples).
//
// Main thread only (or whichever one thread owns it). The header is brought up to date on every
// write, so the file is a valid WAV of everything written so far even when the program ends
// without closing it; destruction closes it. Not supported: other formats or rates, appending
// to an existing file.
#pragma once

#include "engine/Result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

struct sf_private_tag;

namespace engine {

class WavWriter {
public:
    // Creates the file aside with its header and renames it over `file` at once, as
    // `AtomicFile` does: a target that is not a regular file (a FIFO with no reader, say) is
    // refused rather than opened.
    static Result<std::unique_ptr<WavWriter>> Open(const std::filesystem::path& file);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Writes `frames` frames (two floats each) pulled from the mix; call it each frame, after
    // the mix has rendered.
    Status Write(const float* interleaved, std::size_t frames);
    std::int64_t FramesWritten() const { return m_written; }

private:
    WavWriter(sf_private_tag* file, std::filesystem::path path);

    sf_private_tag* m_file;
    std::filesystem::path m_path;
    std::int64_t m_written = 0;
};

} // namespace engine
