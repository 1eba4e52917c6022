// What the renderer's tests look for in a picture: the palette's colours and plain ones, and
// counting them.
#pragma once

#include "render/Palette.hpp"
#include "render/Renderer.hpp"

namespace render_testing {

using Pixel = render::Renderer::Pixel;

constexpr Pixel Painted(render::Rgba colour) {
    return {colour.r, colour.g, colour.b, colour.a};
}

constexpr Pixel BACKGROUND = Painted(render::BACKGROUND);
constexpr Pixel BUTTON = Painted(render::BUTTON);
constexpr Pixel WHITE{255, 255, 255, 255};
constexpr Pixel RED{255, 0, 0, 255};
constexpr Pixel GREEN{0, 255, 0, 255};
constexpr Pixel BLUE{0, 0, 255, 255};

// How many pixels of x0..x1 by y0..y1 (ends excluded, from the bottom left) are `wanted`.
inline int CountInBox(const render::Renderer& renderer, int x0, int y0, int x1, int y1,
                      Pixel wanted) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += renderer.PixelAt(x, y) == wanted;
        }
    }
    return count;
}

} // namespace render_testing
