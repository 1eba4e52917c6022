// Decodes a downloaded picture, trusting nothing of it: the bytes must be a PNG or a JPEG of at
// most MAX_BYTES bytes declaring at most MAX_SIDE pixels a side, which is checked from the
// header before anything is allocated for the pixels; checksums are checked. A picture larger
// than the size it is to fill is shrunk to fit it as it decodes.
//
// Main thread only, one picture at a time. Not supported: other formats (GIF, TGA, PPM, HDR,
// BMP and the rest are refused), animation, colour profiles.
#pragma once

#include "engine/Result.hpp"
#include "engine/Texture.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace images {

class ImageDecoder {
public:
    static constexpr std::size_t MAX_BYTES = 8 * 1024 * 1024;
    static constexpr int MAX_SIDE = 4096;

    // An RGBA32 texture within fitWidth x fitHeight pixels (0: that side as it comes) and
    // maxBytes, or why the bytes are not a picture we show (see PictureDecoder::TOO_MANY_BYTES).
    static engine::Result<std::shared_ptr<engine::Texture>> Decode(const std::string& bytes,
                                                                   int fitWidth = 0,
                                                                   int fitHeight = 0,
                                                                   std::size_t maxBytes = SIZE_MAX);
};

} // namespace images
