/*
 * Checks how PictureDecoder turns PNG and JPEG bytes into RGBA textures. Small PNGs are assembled
 * chunk by chunk from raw scanlines, or whole pictures come from the support helpers; Decode then
 * gets them with options for the size to fit and the bytes allowed. The tests look at the
 * resulting size and at single pixels read through PixelAt, or at the error text when decoding is
 * refused.
 */
#include "engine/PictureDecoder.hpp"

#include "support/Pictures.hpp"

#include <gtest/gtest.h>

namespace {

using engine::PictureDecoder;
using testing_support::Deflate;
using testing_support::PngChunk;
using testing_support::PngHeader;

// Reads four bytes per pixel, rows packed without padding. Returning ints makes gtest print
// numbers instead of characters. There is no bounds check, so x and y must lie inside the texture.
std::vector<int> PixelAt(const engine::Texture& texture, int x, int y) {
    const std::uint8_t* pixel =
        &texture.Pixels[(static_cast<std::size_t>(y) * texture.Width + x) * 4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Two of four pixels have alpha 255, so alpha averages 510 / 4 = 127.5 and rounds to 128. Red
// stays 255 because colour is weighted by alpha; a plain average would give a dim purple.
TEST(PictureDecoderTest, ShrinksByAWholeFactorAveragingByAlpha) {
    // Opaque red on one diagonal, transparent blue on the other: the transparent pixels lend the
    // average no colour.
    const std::string rows =
        std::string("\0\xff\0\0\xff\0\0\xff\0", 9) + std::string("\0\0\0\xff\0\xff\0\0\xff", 9);
    const std::string png =
        PngHeader(2, 2, 8, 6) + PngChunk("IDAT", Deflate(rows)) + PngChunk("IEND", "");
    auto texture = PictureDecoder::Decode(png, {.fitWidth = 1, .fitHeight = 1});
    ASSERT_TRUE(texture) << texture.Error();
    ASSERT_EQ((*texture)->Width, 1);
    ASSERT_EQ((*texture)->Height, 1);
    EXPECT_EQ(PixelAt(**texture, 0, 0), (std::vector<int>{255, 0, 0, 128}));
}

// Zero leaves a side unbounded. The PNG at height 30 needs 200 / 30, rounded up to a factor of 7,
// and partial blocks count: 400 / 7 gives 58 and 200 / 7 gives 29.
TEST(PictureDecoderTest, FitsThePictureWithinTheSizeAskedKeepingItsShape) {
    const std::string png = testing_support::MakePng(400, 200);
    const std::string jpeg = testing_support::MakeJpeg(400, 200);
    // A JPEG is first shrunk by libjpeg's 1/2, 1/4 or 1/8, then by whatever factor is left.
    for (const auto& [bytes, fitWidth, fitHeight, width, height] :
         {std::tuple{png, 0, 0, 400, 200}, std::tuple{png, 400, 200, 400, 200},
          std::tuple{png, 399, 0, 200, 100}, std::tuple{png, 0, 30, 58, 29},
          std::tuple{jpeg, 0, 30, 50, 25}, std::tuple{jpeg, 50, 50, 50, 25},
          std::tuple{jpeg, 150, 0, 100, 50}}) {
        const std::string what = (bytes == png ? "PNG in " : "JPEG in ") +
                                 std::to_string(fitWidth) + "x" + std::to_string(fitHeight);
        auto texture =
            PictureDecoder::Decode(bytes, {.fitWidth = fitWidth, .fitHeight = fitHeight});
        ASSERT_TRUE(texture) << what << ": " << texture.Error();
        EXPECT_EQ((*texture)->Width, width) << what;
        EXPECT_EQ((*texture)->Height, height) << what;
        EXPECT_EQ((*texture)->Pixels.size(), static_cast<std::size_t>(width) * height * 4);
        // The gradient's green still grows down the picture.
        EXPECT_LT(PixelAt(**texture, 0, 0)[1], PixelAt(**texture, 0, height - 1)[1]) << what;
    }
}

// The palette picture holds indices 1 and 0. Its tRNS chunk covers entry 0 alone, so the first
// pixel is opaque and the second has alpha 0x80. Sixteen-bit samples keep their high byte: 0x1100
// becomes 0x11.
TEST(PictureDecoderTest, PalettesGreyAndSixteenBitPicturesComeOutAsRgba) {
    const std::string palette =
        PngHeader(2, 1, 8, 3) + PngChunk("PLTE", std::string("\x10\x20\x30\x40\x50\x60", 6)) +
        PngChunk("tRNS", std::string(1, '\x80')) +
        PngChunk("IDAT", Deflate(std::string("\0\x01\x00", 3))) + PngChunk("IEND", "");
    const std::string grey = PngHeader(1, 1, 8, 0) +
                             PngChunk("IDAT", Deflate(std::string("\0\x7f", 2))) +
                             PngChunk("IEND", "");
    const std::string deep =
        PngHeader(1, 1, 16, 2) +
        PngChunk("IDAT", Deflate(std::string("\0\x11\x00\x22\x00\x33\x00", 7))) +
        PngChunk("IEND", "");
    for (const auto& [bytes, first] : {std::pair{palette, std::vector<int>{0x40, 0x50, 0x60, 255}},
                                       std::pair{grey, std::vector<int>{0x7f, 0x7f, 0x7f, 255}},
                                       std::pair{deep, std::vector<int>{0x11, 0x22, 0x33, 255}}}) {
        auto texture = PictureDecoder::Decode(bytes, {});
        ASSERT_TRUE(texture) << texture.Error();
        EXPECT_EQ(PixelAt(**texture, 0, 0), first);
    }
    auto texture = PictureDecoder::Decode(palette, {});
    EXPECT_EQ(PixelAt(**texture, 1, 0), (std::vector<int>{0x10, 0x20, 0x30, 0x80}));
}

// The limit is inclusive and counts four bytes per pixel of the result: 40000 passes, 39999 is
// refused, and halving each side needs just 10000.
TEST(PictureDecoderTest, APictureTooLargeDecodedIsRefusedFromItsHeader) {
    const std::string png = testing_support::MakePng(100, 100);
    EXPECT_TRUE(PictureDecoder::Decode(png, {.maxBytes = 100 * 100 * 4}));
    auto refused = PictureDecoder::Decode(png, {.maxBytes = 100 * 100 * 4 - 1});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.Error().starts_with(PictureDecoder::TOO_MANY_BYTES)) << refused.Error();
    // Shrunk, it fits.
    EXPECT_TRUE(PictureDecoder::Decode(png, {.fitWidth = 50, .maxBytes = 50 * 50 * 4}));
}

} // namespace
