// An image in memory: size and RGBA pixels. PNG and JPEG files in the assets folder load as
// textures through `Resources`.
#pragma once

#include "engine/Asset.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Texture : public Asset {
public:
    static constexpr std::array<std::string_view, 3> FILE_EXTENSIONS{"png", "jpg", "jpeg"};
    // The decoded file, or null with one error line saying why.
    static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file);

    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // Width * Height * 4 bytes, rows top to bottom
};

} // namespace engine
