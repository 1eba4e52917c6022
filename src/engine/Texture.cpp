#include "engine/Texture.hpp"

#include "engine/DownloadHandler.hpp"
#include "engine/Log.hpp"

#include <fstream>
#include <iterator>
#include <string>

namespace engine {

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Resources: cannot open " + file.string());
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture =
        DownloadHandlerTexture::Decode(bytes, DownloadHandlerTexture::DEFAULT_MAX_PIXELS);
    if (!texture) {
        Log::Error("Resources: " + file.string() + ": " + texture.Error());
        return nullptr;
    }
    return std::move(texture).Value();
}

} // namespace engine
