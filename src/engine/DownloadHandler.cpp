/*
 * Collects a download's bytes up to a limit, then turns them into a result once they are complete.
 * The base handler accepts the bytes as they are; the texture handler decodes them into
 * four-channel pixels and keeps the texture only on success.
 */
#include "engine/DownloadHandler.hpp"

#include <limits>
#include <stb_image.h>

namespace engine {

bool DownloadHandler::Append(const char* data, std::size_t size) {
    // A chunk that would pass the limit is refused whole, leaving the earlier bytes as they were;
    // reaching the limit exactly is allowed.
    if (m_data.size() + size > MaxBytes) {
        return false;
    }
    m_data.append(data, size);
    return true;
}

Status DownloadHandler::Finish() {
    return {};
}

Status DownloadHandlerTexture::Finish() {
    auto texture = Decode(m_data, MaxPixels);
    if (!texture) {
        return Failure{texture.Error()};
    }
    m_texture = std::move(*texture);
    return {};
}

Result<std::shared_ptr<Texture>> DownloadHandlerTexture::Decode(const std::string& bytes,
                                                                std::size_t maxPixels) {
    // The decoder takes its length as an int, which a larger size would not fit.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return Failure{"image too large"};
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Check the size from the header first, so that a hostile image cannot make us allocate.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        return Failure{std::string("not a decodable image: ") + stbi_failure_reason()};
    }
    // Multiplied as std::size_t because the product can overflow an int: 50000 x 50000 is 2.5
    // billion.
    if (width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maxPixels) {
        return Failure{"image of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels is larger than allowed"};
    }
    // The final 4 forces four channels whatever the image holds, so 100 x 50 pixels always take
    // 20000 bytes; `channels` still reports the image's own count.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!pixels) {
        return Failure{std::string("image does not decode: ") + stbi_failure_reason()};
    }
    auto texture = std::make_shared<Texture>();
    texture->Width = width;
    texture->Height = height;
    // The decoder's buffer becomes the texture's: a picture is not copied.
    texture->Pixels =
        PixelBuffer::Adopt(pixels, static_cast<std::size_t>(width) * height * 4, stbi_image_free);
    return texture;
}

} // namespace engine
