/*
 * Collects a body piece by piece and, for a texture, decodes the whole of it at the end.
 */
#include "engine/DownloadHandler.hpp"

namespace engine {

bool DownloadHandler::Append(const char* data, std::size_t size) {
    // A refused piece is dropped whole; what came before it stays.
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
    auto texture = PictureDecoder::Decode(m_data, {.maxPixels = MaxPixels});
    if (!texture) {
        return Failure{texture.Error()};
    }
    m_texture = std::move(*texture);
    return {};
}

} // namespace engine
