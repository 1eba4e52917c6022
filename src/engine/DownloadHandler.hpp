// What a web request does with the body it receives: keep it as text, or decode it as an image.
//
// Main thread only. Bodies larger than `MaxBytes` are cut off and the request ends with a
// data-processing error; an image that does not decode, or that is larger than `MaxPixels`, too.
#pragma once

#include "engine/PictureDecoder.hpp"
#include "engine/Result.hpp"
#include "engine/Texture.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

class DownloadHandler {
public:
    static constexpr std::size_t DEFAULT_MAX_BYTES = 16 * 1024 * 1024;

    virtual ~DownloadHandler() = default;

    std::size_t MaxBytes = DEFAULT_MAX_BYTES;

    const std::string& GetText() const { return m_data; }

    // For the web layer: the body arrives in pieces, then is finished once. `Finish` fails,
    // saying why, when the body cannot be used.
    bool Append(const char* data, std::size_t size);
    virtual Status Finish();

protected:
    std::string m_data;
};

class DownloadHandlerBuffer final : public DownloadHandler {};

class DownloadHandlerTexture final : public DownloadHandler {
public:
    std::size_t MaxPixels = PictureDecoder::DEFAULT_MAX_PIXELS;

    // The decoded image, or null when the request failed or has not finished.
    std::shared_ptr<Texture> GetTexture() const { return m_texture; }

    Status Finish() override;

private:
    std::shared_ptr<Texture> m_texture;
};

} // namespace engine
