/*
 * Draws an RGB gradient in memory and encodes it as a PNG or JPEG straight into a string, so no
 * file is touched.
 */
#include "support/Pictures.hpp"

#include <cstdint>
#include <stb_image_write.h>
#include <vector>

namespace testing_support {
namespace {

std::vector<std::uint8_t> Gradient(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Dividing by the width keeps the result below 255: at width 4 the columns give 0, 63,
            // 127 and 191.
            pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
            pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
            pixel[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
        }
    }
    return pixels;
}

// stb may hand over the encoded bytes in several pieces, so each is added to the string behind
// `context`.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

} // namespace

std::string MakePng(int width, int height) {
    std::string png;
    // The temporary pixel vector lives until the call returns, which is as long as the encoder
    // reads it.
    stbi_write_png_to_func(Append, &png, width, height, 3, Gradient(width, height).data(),
                           width * 3);
    return png;
}

std::string MakeJpeg(int width, int height) {
    std::string jpeg;
    stbi_write_jpg_to_func(Append, &jpeg, width, height, 3, Gradient(width, height).data(), 90);
    return jpeg;
}

} // namespace testing_support
