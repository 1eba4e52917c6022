// An image in memory: size, format and pixels. PNG and JPEG files in the assets folder load as
// textures through `Resources`; downloaded bytes load into one with `LoadImage`.
//
// Main thread only. A DXT1 texture is made blank (8 zero bytes per 4 x 4 block) as a holder
// for an image to be loaded into it, which turns it into RGBA32. Not supported: compressing to
// DXT1, mipmap levels (the flag is kept, no levels are made), other formats.
#pragma once

#include "engine/Asset.hpp"
#include "engine/PixelBuffer.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class TextureFormat { RGBA32, DXT1 };

class Texture : public Asset {
public:
    static constexpr std::array<std::string_view, 3> FILE_EXTENSIONS{"png", "jpg", "jpeg"};
    // The decoded file, or null with one error line saying why.
    static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file);
    // A blank texture of that size (at least 1 x 1) and format.
    static std::shared_ptr<Texture> Create(int width, int height, TextureFormat format,
                                           bool mipChain);

    // Decodes PNG or JPEG bytes (within the download limits) into this texture, which takes on
    // the image's size and becomes RGBA32; false, and the texture unchanged, when they do not.
    bool LoadImage(const std::string& bytes);

    // A number no other pixels of any texture had: new for each texture, renewed by `LoadImage`
    // and `MarkChanged`, so that what was made from the pixels can tell it is stale. Whoever
    // writes `Pixels` of a texture that may have been drawn calls `MarkChanged`.
    std::uint64_t Revision() const { return m_revision; }
    void MarkChanged() { m_revision = NextRevision(); }
    // The newest revision any texture was given, so that one comparison tells whether any
    // texture was made or had its pixels changed since.
    static std::uint64_t LatestRevision();

    TextureFormat Format() const { return m_format; }
    bool HasMipChain() const { return m_mipChain; }

    int Width = 0;
    int Height = 0;
    // RGBA32: Width * Height * 4 bytes, rows top to bottom; DXT1: 8 bytes per 4 x 4 block.
    PixelBuffer Pixels;

private:
    static std::uint64_t NextRevision();

    std::uint64_t m_revision = NextRevision();
    TextureFormat m_format = TextureFormat::RGBA32;
    bool m_mipChain = false;
};

} // namespace engine
