// Writes 8-bit RGBA pixels as a PNG file with libpng, a row at a time, so that no copy of the
// picture is made: each row is filtered with the "up" filter (the difference from the row
// above) and deflated at zlib level 4. On flat interface pictures that is about 5 times as fast
// as stb_image_write and a quarter of its size; on noisy ones still faster and smaller.
//
// Any thread; libpng keeps no state between calls. Not supported: other pixel formats,
// interlacing, metadata chunks.
#pragma once

#include "engine/Result.hpp"

#include <cstdint>

namespace render {

class PngFile {
public:
    // `rows` holds `height` rows of `width` pixels (R, G, B, A), the top row first, each
    // `pitch` bytes after the last. Writes to the open file `fd` (which stays open) from where it
    // stands; on failure it may be left incomplete. The failure is the bare reason.
    static engine::Status Write(int fd, const std::uint8_t* rows, int width, int height, int pitch);
};

} // namespace render
