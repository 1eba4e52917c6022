// How pictures of the screen are compared: each one halved (2 x 2 blocks averaged), then channel
// by channel with some slack, so that a change of font hinting passes while a moved button, a
// lost text or a wrong colour does not.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stb_image.h>
#include <stb_image_write.h>
#include <vector>

namespace render_testing {

// A channel differing by more than this counts; more than this share of pixels differing fails.
constexpr int CHANNEL_SLACK = 40;
constexpr double DIFFERING_SHARE = 0.004;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // rows top first

    static Picture Read(const std::filesystem::path& file) {
        Picture picture;
        int channels = 0;
        unsigned char* pixels =
            stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 4);
        if (pixels) {
            picture.rgba.assign(pixels, pixels + picture.width * picture.height * 4);
            stbi_image_free(pixels);
        }
        return picture;
    }

    // Each 2 x 2 block averaged.
    Picture Halved() const {
        Picture half{width / 2, height / 2, {}};
        half.rgba.resize(static_cast<std::size_t>(half.width) * half.height * 4);
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            sum += rgba[((y * 2 + dy) * width + x * 2 + dx) * 4 + c];
                        }
                    }
                    half.rgba[(y * half.width + x) * 4 + c] = static_cast<unsigned char>(sum / 4);
                }
            }
        }
        return half;
    }

    bool Write(const std::filesystem::path& file) const {
        return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
    }
};

// Whether the RGBA pixels `a` and `b` differ by more than the slack in a colour channel.
inline bool Differs(const unsigned char* a, const unsigned char* b) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > CHANNEL_SLACK) {
            return true;
        }
    }
    return false;
}

} // namespace render_testing
