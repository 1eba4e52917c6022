// Decodes PNG and JPEG bytes from outside (downloads, and the assets too) into RGBA32 textures,
// trusting nothing of them: libpng with every chunk's CRC and the Adler-32 sum of the pixel
// data checked, libjpeg-turbo with its warnings about corrupt data taken as errors. The size the
// header declares is checked before any pixel is decoded. A picture larger than the size it is
// to fill is shrunk while it decodes, by a whole factor (a JPEG first by libjpeg's own 1/2, 1/4
// or 1/8), so that no full-size copy is made of a non-interlaced one.
//
// Any thread; one decode keeps no state after it returns. Not supported: other formats (GIF,
// TGA, PPM, HDR, BMP are refused by their signature), animation, colour profiles and gamma,
// shrinking an interlaced PNG without decoding it whole first.
#pragma once

#include "engine/Result.hpp"
#include "engine/Texture.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class PictureDecoder {
public:
    static constexpr std::size_t DEFAULT_MAX_PIXELS = 4096 * 4096;

    struct Limits {
        // Of the picture as its header declares it.
        std::size_t maxPixels = DEFAULT_MAX_PIXELS;
        // Pixels a side, as the header declares them; 0 leaves the sides free.
        int maxSide = 0;
        // The decoded picture is shrunk to fit within this many pixels a side; 0 leaves that side
        // free.
        int fitWidth = 0;
        int fitHeight = 0;
        // Of the decoded picture, checked from the header: a picture that would take more fails
        // before its pixels are decoded, with an error that starts with TOO_MANY_BYTES.
        std::size_t maxBytes = SIZE_MAX;
    };
    static constexpr std::string_view TOO_MANY_BYTES = "decoded, the picture would take ";

    static Result<std::shared_ptr<Texture>> Decode(std::string_view bytes, const Limits& limits);
};

} // namespace engine
