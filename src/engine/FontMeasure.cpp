#include "engine/FontMeasure.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float FontMeasure::LineWidth(std::string_view line, float fontPx, bool) const {
    // Letters, not bytes: a UTF-8 continuation byte adds nothing.
    const auto letters = std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<float>(letters) * fontPx * ADVANCE;
}

float FontMeasure::LineHeight(float fontPx, bool) const {
    return std::round(fontPx * LINE_HEIGHT);
}

} // namespace engine
