// The renderer's colours and the conversions from the engine's: a deep blue night behind
// everything, dark blue panels, warm orange buttons, white lettering.
//
// Any thread; constants and pure arithmetic. Not supported: colours outside 0..1 (clamped).
#pragma once

#include "engine/Image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(Rgba, Rgba) = default;
};

constexpr Rgba BACKGROUND{18, 32, 74, 255};
constexpr Rgba PANEL{32, 56, 120, 255};
constexpr Rgba BUTTON{246, 140, 30, 255};
constexpr Rgba LETTERING{255, 255, 255, 255};

// A 0..1 channel as a byte.
inline std::uint8_t Channel(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

inline Rgba ToRgba(const engine::Color& colour) {
    return {Channel(colour.r), Channel(colour.g), Channel(colour.b), Channel(colour.a)};
}

// A palette colour for the engine's components, at `alpha`.
inline engine::Color ToColour(Rgba colour, float alpha) {
    return {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, alpha};
}

// Red in the top byte, alpha in the lowest: one number for a colour, as a key.
inline std::uint32_t Packed(Rgba colour) {
    return static_cast<std::uint32_t>(colour.r) << 24 | static_cast<std::uint32_t>(colour.g) << 16 |
           static_cast<std::uint32_t>(colour.b) << 8 | colour.a;
}

} // namespace render
