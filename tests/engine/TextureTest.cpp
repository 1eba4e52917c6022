/*
 * Checks that an image load replaces a texture's pixels, size and format together or changes none
 * of them. The revision is the witness: it moves with a successful load and stays put after a
 * failed one. The sprite test then checks the rectangle and pivot a sprite reports, both for a
 * part of a texture and for the whole of it.
 */
#include "engine/Texture.hpp"

#include "engine/Sprite.hpp"
#include "support/Pictures.hpp"

#include <gtest/gtest.h>

namespace {

using engine::TextureFormat;

TEST(TextureTest, ABlankDxt1HolderTakesOnTheLoadedImagesSizeAndFormat) {
    auto texture = engine::Texture::Create(4, 4, TextureFormat::DXT1, false);
    EXPECT_EQ(texture->Format(), TextureFormat::DXT1);
    EXPECT_FALSE(texture->HasMipChain());
    EXPECT_EQ(texture->Width, 4);
    EXPECT_EQ(texture->Height, 4);
    EXPECT_EQ(texture->Pixels.size(), 8u); // one 4 x 4 block

    // Two textures made with the same arguments must still differ in revision, so the number
    // identifies the content across textures and not just within one.
    const std::uint64_t blank = texture->Revision();
    EXPECT_NE(blank, engine::Texture::Create(4, 4, TextureFormat::DXT1, false)->Revision());

    ASSERT_TRUE(texture->LoadImage(testing_support::MakePng(150, 300)));
    EXPECT_NE(texture->Revision(), blank) << "what was made of the blank pixels is stale";
    EXPECT_EQ(texture->Format(), TextureFormat::RGBA32);
    EXPECT_EQ(texture->Width, 150);
    EXPECT_EQ(texture->Height, 300);
    // Asserted because the indexes below reach almost to the end: the last row's first pixel has
    // its green at byte 179401 of 180000.
    ASSERT_EQ(texture->Pixels.size(), 150u * 300 * 4);
    // Rows run top to bottom: the gradient's green grows down the picture.
    EXPECT_EQ(texture->Pixels[1], 0);
    EXPECT_EQ(texture->Pixels[(299 * 150) * 4 + 1], 299 * 255 / 300);
    EXPECT_EQ(texture->Pixels[3], 255);
}

TEST(TextureTest, BytesThatAreNotAPngOrJpegPictureLeaveTheTextureAsItWas) {
    const std::string png = testing_support::MakePng(8, 8);
    // Whole 1 x 1 pictures in the formats that only look like pictures to a lenient decoder.
    const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0"
                          "\0\x02\x02\x44\x01\0;",
                          35);
    // The lengths are passed because these pictures may hold zero bytes; without one, this string
    // would end at its first byte and test the empty input again.
    const std::string tga("\0\0\x02\0\0\0\0\0\0\0\0\0\x01\0\x01\0\x18\0\x10\x20\x30", 21);
    const std::string ppm("P6\n1 1\n255\n\x10\x20\x30", 14);
    const std::string hdr("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x81", 49);
    for (const std::string& bytes : {std::string(), std::string("<html>not found</html>"),
                                     png.substr(0, png.size() / 2), gif, tga, ppm, hdr}) {
        auto texture = engine::Texture::Create(4, 4, TextureFormat::DXT1, false);
        const std::uint64_t revision = texture->Revision();
        EXPECT_FALSE(texture->LoadImage(bytes)) << bytes.size() << " bytes";
        EXPECT_EQ(texture->Revision(), revision);
        EXPECT_EQ(texture->Format(), TextureFormat::DXT1);
        EXPECT_EQ(texture->Width, 4);
        EXPECT_EQ(texture->Height, 4);
        EXPECT_EQ(texture->Pixels.size(), 8u);
    }
}

TEST(SpriteTest, KeepsItsRectangleAndPivot) {
    auto texture = engine::Texture::Create(64, 32, TextureFormat::RGBA32, false);
    EXPECT_EQ(texture->Pixels.size(), 64u * 32 * 4);
    auto part = engine::Sprite::Create(texture, {8, 4, 16, 12}, {0.5f, 0.5f});
    EXPECT_EQ(part->GetTexture(), texture);
    EXPECT_EQ(part->GetRect(), (engine::Rect{8, 4, 16, 12}));
    EXPECT_EQ(part->GetPivot(), (engine::Vector2{0.5f, 0.5f}));

    // A whole-texture sprite has its pivot at the origin, not in the middle.
    auto whole = engine::Sprite::Whole(texture);
    EXPECT_EQ(whole->GetRect(), (engine::Rect{0, 0, 64, 32}));
    EXPECT_EQ(whole->GetPivot(), (engine::Vector2{0, 0}));
}

} // namespace
