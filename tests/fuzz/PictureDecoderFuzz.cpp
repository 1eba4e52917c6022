// A downloaded picture as the remote-image loader decodes it: the first byte picks the size it is
// fitted to (0 leaves it whole), so that the shrinking paths are reached too. The side limit is
// kept small so that an input declaring a large picture costs little to decode.
#include "engine/PictureDecoder.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int fit = data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto texture = engine::PictureDecoder::Decode(
        bytes, {.maxPixels = 512 * 512, .maxSide = 512, .fitWidth = fit, .fitHeight = fit});
    if (texture) {
        const auto& picture = **texture;
        // What a texture promises its painters: exactly its pixels, within the fitted size.
        if (picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * picture.Height * 4 ||
            (fit > 0 && (picture.Width > fit || picture.Height > fit))) {
            std::abort();
        }
    }
    return 0;
}
