// An image in memory: size and RGBA pixels.
#pragma once

#include "engine/Asset.hpp"

#include <cstdint>
#include <vector>

namespace engine {

class Texture : public Asset {
public:
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // Width * Height * 4 bytes, rows top to bottom
};

} // namespace engine
