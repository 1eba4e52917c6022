// Decodes a downloaded picture, trusting nothing of it: the bytes must start as a PNG or a JPEG,
// be at most MAX_BYTES long and declare at most MAX_SIDE pixels a side, which is checked from
// the header before anything is allocated for the pixels.
//
// Main thread only, as the engine's own decoding. Not supported: other formats (GIF, BMP and
// the rest that stb_image reads are refused), animation, colour profiles.
#pragma once

#include "engine/Result.hpp"
#include "engine/Texture.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace images {

class ImageDecoder {
public:
    static constexpr std::size_t MAX_BYTES = 8 * 1024 * 1024;
    static constexpr int MAX_SIDE = 4096;

    // An RGBA32 texture, or why the bytes are not a picture we show.
    static engine::Result<std::shared_ptr<engine::Texture>> Decode(const std::string& bytes);
};

} // namespace images
