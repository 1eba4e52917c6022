/*
 * Refuses encoded pictures over MAX_BYTES, then leaves the decoding to the engine with limits on
 * sides, pixels and decoded bytes.
 */
#include "platform/images/ImageDecoder.hpp"

#include "engine/PictureDecoder.hpp"

namespace images {

engine::Result<std::shared_ptr<engine::Texture>>
ImageDecoder::Decode(const std::string& bytes, int fitWidth, int fitHeight, std::size_t maxBytes) {
    if (bytes.size() > MAX_BYTES) {
        return engine::Failure{"picture of " + std::to_string(bytes.size()) +
                               " bytes is larger than allowed"};
    }
    // maxPixels is 4096 x 4096 = 16,777,216, so a picture within maxSide meets it too.
    return engine::PictureDecoder::Decode(
        bytes, {.maxPixels = static_cast<std::size_t>(MAX_SIDE) * MAX_SIDE,
                .maxSide = MAX_SIDE,
                .fitWidth = fitWidth,
                .fitHeight = fitHeight,
                .maxBytes = maxBytes});
}

} // namespace images
