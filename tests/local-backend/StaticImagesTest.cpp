// The built-in PNG images: valid files (checked with zlib, not with our own code) of the sizes
// and colours drawn.
#include "local-backend/StaticImages.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

namespace local_backend {
namespace {

// PNG writes its 32-bit numbers with the highest byte first, so each step moves what was read up
// by eight bits and puts the next byte below it: the bytes 00 00 01 E0 give 480. The caller sees
// to it that four bytes follow pos.
std::uint32_t BigEndian(const std::string& data, std::size_t pos) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Where char is signed, a byte of 0x80 or more would turn into a negative number and set
        // the higher bits of value, so it goes through an unsigned byte first.
        value = (value << 8) | static_cast<std::uint8_t>(data[pos + i]);
    }
    return value;
}

struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;   // 3 for RGB, 4 for RGBA
    std::string pixels; // filter byte + the pixels per row
};

// Walks the chunks checking every CRC, then inflates IDAT with zlib (which checks Adler-32).
Decoded Decode(const std::string& png) {
    Decoded decoded;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string idat;
    std::vector<std::string> types;
    // A chunk is a length, a type, the data and a CRC, which makes 12 bytes when there is no data.
    // The condition therefore leaves the length and type readable, and the step at the end depends
    // on the length just read.
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        const std::uint32_t length = BigEndian(png, pos);
        // The CRC covers the type and the data but not the length, so both are kept in one string.
        // Offsets into it are four higher than offsets into the data: the width, first in IHDR, is
        // at 4.
        const std::string typeAndData = png.substr(pos + 4, 4 + length);
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), typeAndData.size()));
        EXPECT_EQ(BigEndian(png, pos + 8 + length), crc) << typeAndData.substr(0, 4);
        types.push_back(typeAndData.substr(0, 4));
        if (types.back() == "IHDR") {
            decoded.width = BigEndian(typeAndData, 4);
            decoded.height = BigEndian(typeAndData, 8);
            const char colourType = typeAndData[13];
            EXPECT_TRUE(colourType == 2 || colourType == 6) << int{colourType};
            decoded.channels = colourType == 6 ? 4 : 3;
            EXPECT_EQ(typeAndData[12], 8) << "bit depth";
            // Compression, filter method and interlacing. Without interlacing the rows follow one
            // another in a single pass, which the size worked out below counts on.
            EXPECT_EQ(typeAndData.substr(14, 3), std::string(3, '\0'));
        } else if (types.back() == "IDAT") {
            idat += typeAndData.substr(4);
        }
        pos += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // One filter byte and the pixels, for each row. The 96 x 96 avatar with four channels comes to
    // (96 * 4 + 1) * 96 = 36,960 bytes.
    uLongf size = (decoded.width * decoded.channels + 1) * decoded.height;
    decoded.pixels.resize(size);
    // Going in, size is the room in the buffer; coming out, it is the number of bytes written. Too
    // much data fails the call, and too little shows in the comparison after it.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(decoded.pixels.data()), &size,
                         reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
              Z_OK);
    EXPECT_EQ(size, decoded.pixels.size());
    return decoded;
}

TEST(StaticImages, BuiltInImagesAreValidPngsOfTheirShape) {
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
    };
    const Case cases[] = {{"banner-vertical-1.png", 240, 480},
                          {"banner-vertical-2.png", 240, 480},
                          {"banner-vertical-3.png", 240, 480},
                          {"banner-horizontal-1.png", 480, 240},
                          {"banner-horizontal-2.png", 480, 240},
                          {"banner-horizontal-3.png", 480, 240},
                          {"avatar.png", 96, 96}};
    std::vector<std::string> seen;
    for (const Case& c : cases) {
        const std::optional<std::string> png = FindStaticImage(c.name);
        ASSERT_TRUE(png) << c.name;
        const Decoded decoded = Decode(*png);
        EXPECT_EQ(decoded.width, c.width) << c.name;
        EXPECT_EQ(decoded.height, c.height) << c.name;
        seen.push_back(*png);
    }
    // Compares each image with the one listed just before it, so two banners of one shape that
    // stand side by side in the table may not be the same file.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_NE(seen[i], seen[i - 1]);
    }
    for (const char* name :
         {"", "avatar", "../avatar.png", "AVATAR.PNG", "banner-vertical-4.png"}) {
        EXPECT_FALSE(FindStaticImage(name)) << name;
    }
}

// The pixel at (x, y) of an image with no filtering, as bytes.
std::vector<int> PixelAt(const Decoded& decoded, std::uint32_t x, std::uint32_t y) {
    // A row is one byte longer than its pixels, and the + 1 steps over the filter byte. In the
    // avatar, (2, 48) is at 48 * 385 + 1 + 2 * 4 = 18,489.
    const std::size_t at = y * (decoded.width * decoded.channels + 1) + 1 + x * decoded.channels;
    std::vector<int> pixel;
    for (int i = 0; i < decoded.channels; ++i) {
        pixel.push_back(static_cast<std::uint8_t>(decoded.pixels[at + i]));
    }
    return pixel;
}

TEST(StaticImages, TheAvatarIsAPlayersSilhouetteInARoundFrame) {
    const Decoded avatar = Decode(*FindStaticImage("avatar.png"));
    ASSERT_EQ(avatar.channels, 4);
    struct Case {
        const char* what;
        std::uint32_t x, y;
        std::vector<int> pixel;
    };
    // Points chosen by their distance from the middle at (48, 48): (2, 48) is 46 pixels away and
    // lies on the frame, while the corner pixel (2, 2) is about 65 away and so outside it.
    const Case cases[] = {
        {"the frame, at the left", 2, 48, {246, 140, 30, 255}},
        {"the frame, at the top", 48, 2, {246, 140, 30, 255}},
        {"the head", 48, 40, {170, 195, 240, 255}},
        {"beside the head", 20, 40, {32, 56, 120, 255}},
        {"the shoulders", 48, 84, {170, 195, 240, 255}},
        {"between head and shoulders, at the side", 18, 66, {32, 56, 120, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelAt(avatar, c.x, c.y), c.pixel) << c.what;
    }
    EXPECT_EQ(PixelAt(avatar, 2, 2)[3], 0) << "a corner, outside the frame, is transparent";
}

TEST(StaticImages, EncodesPixelsAcrossSeveralDeflateBlocks) {
    // 200 x 120 RGB is 72,120 bytes of rows: more than one 65,535-byte stored block.
    const int width = 200;
    const int height = 120;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Row y starts with y * 105 modulo 256, and as 105 is odd, the 120 rows start with
        // different values. A row lost, repeated or shifted where two blocks meet would show.
        rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 600);
    }
    const Decoded decoded = Decode(EncodePng(width, height, rgb));
    ASSERT_EQ(decoded.pixels.size(), rgb.size() + height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * (width * 3 + 1);
        EXPECT_EQ(decoded.pixels[row], 0);
        EXPECT_EQ(
            std::memcmp(decoded.pixels.data() + row + 1, rgb.data() + y * width * 3, width * 3), 0)
            << "row " << y;
    }
}

} // namespace
} // namespace local_backend
