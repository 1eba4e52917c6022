/*
 * Runs cheap checks on length, signature and header dimensions, in that order, before handing the
 * bytes to the engine's decoder, and returns a reason at the first that fails.
 */
#include "platform/images/ImageDecoder.hpp"

#include "engine/DownloadHandler.hpp"

#include <stb_image.h>
#include <string_view>

namespace images {
namespace {

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
constexpr std::string_view JPEG_SIGNATURE = "\xff\xd8\xff";

bool StartsWith(const std::string& bytes, std::string_view signature) {
    // substr stops at the end of the input, so bytes shorter than the signature simply compare
    // unequal.
    return std::string_view(bytes).substr(0, signature.size()) == signature;
}

} // namespace

engine::Result<std::shared_ptr<engine::Texture>> ImageDecoder::Decode(const std::string& bytes) {
    if (bytes.size() > MAX_BYTES) {
        return engine::Failure{"picture of " + std::to_string(bytes.size()) +
                               " bytes is larger than allowed"};
    }
    if (!StartsWith(bytes, PNG_SIGNATURE) && !StartsWith(bytes, JPEG_SIGNATURE)) {
        return engine::Failure{"not a PNG or JPEG picture"};
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The cast to int cannot overflow, since the length is already at most 8388608.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                               static_cast<int>(bytes.size()), &width, &height, &channels)) {
        return engine::Failure{std::string("not a decodable picture: ") + stbi_failure_reason()};
    }
    if (width > MAX_SIDE || height > MAX_SIDE) {
        return engine::Failure{"picture of " + std::to_string(width) + "x" +
                               std::to_string(height) + " pixels is larger than allowed"};
    }
    // The pixel limit is 4096 * 4096 = 16777216, the most that two sides within MAX_SIDE can give.
    return engine::DownloadHandlerTexture::Decode(bytes, static_cast<std::size_t>(MAX_SIDE) *
                                                             static_cast<std::size_t>(MAX_SIDE));
}

} // namespace images
