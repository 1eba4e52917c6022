/*
 * Makes textures from picture files or blank at a given size, and loads encoded bytes over an
 * existing one; both kinds of decoding go through `PictureDecoder`. Revisions come from one atomic
 * counter shared by all textures, so no two draws give the same number, whichever thread makes
 * them.
 */
#include "engine/Texture.hpp"

#include "engine/DownloadHandler.hpp"
#include "engine/Log.hpp"
#include "engine/PictureDecoder.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <string>

namespace engine {
namespace {

// Textures may be decoded on other threads.
std::atomic<std::uint64_t> g_latestRevision{0};

} // namespace

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Resources: cannot open " + file.string());
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = PictureDecoder::Decode(bytes, {});
    if (!texture) {
        Log::Error("Resources: " + file.string() + ": " + texture.Error());
        return nullptr;
    }
    return std::move(texture).Value();
}

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureFormat format,
                                         bool mipChain) {
    auto texture = std::make_shared<Texture>();
    texture->Width = std::max(width, 1);
    texture->Height = std::max(height, 1);
    texture->m_format = format;
    texture->m_mipChain = mipChain;
    const auto w = static_cast<std::size_t>(texture->Width);
    const auto h = static_cast<std::size_t>(texture->Height);
    // DXT1 rounds each side up to whole blocks: 5 x 3 pixels take 2 * 1 blocks, 16 bytes, where
    // RGBA32 takes 60.
    texture->Pixels =
        PixelBuffer(format == TextureFormat::DXT1 ? (w + 3) / 4 * ((h + 3) / 4) * 8 : w * h * 4, 0);
    return texture;
}

std::uint64_t Texture::NextRevision() {
    // The first number given is 1, so a latest revision of 0 means that no texture has been made
    // yet.
    return ++g_latestRevision;
}

std::uint64_t Texture::LatestRevision() {
    return g_latestRevision.load();
}

bool Texture::LoadImage(const std::string& bytes) {
    if (bytes.size() > DownloadHandler::DEFAULT_MAX_BYTES) {
        return false;
    }
    auto decoded = PictureDecoder::Decode(bytes, {});
    if (!decoded) {
        return false;
    }
    // Members change only after both checks have passed, so a failed load leaves them alone; the
    // mip flag keeps its value either way.
    Width = (*decoded)->Width;
    Height = (*decoded)->Height;
    Pixels = std::move((*decoded)->Pixels);
    m_format = TextureFormat::RGBA32;
    MarkChanged();
    return true;
}

} // namespace engine
