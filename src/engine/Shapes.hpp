// Pictures drawn in code, for sprites that need no picture file: white shapes with soft
// (anti-aliased) edges, to be tinted by the drawable's colour, and vertical colour gradients.
// A white shape asked for again while the last one drawn at that size is still held is that
// same texture, so its pixels must not be changed; gradients are drawn anew each time.
//
// Main thread only, like the textures. Not supported: other shapes, outlines, gradients in other
// directions.
#pragma once

#include "engine/Image.hpp"
#include "engine/Texture.hpp"

#include <cstdint>
#include <memory>

namespace engine {

class Shapes {
public:
    // A filled circle touching the edges of a `size` x `size` texture ("Disc").
    static std::shared_ptr<Texture> Disc(int size);
    // A round glow, opaque at the centre and fading out to the edges ("Glow").
    static std::shared_ptr<Texture> Glow(int size);
    // A five-pointed star, point up, touching the top edge ("Star").
    static std::shared_ptr<Texture> Star(int size);
    // A regular polygon of `corners` corners (3 or more) touching the circle that touches the
    // edges, its first corner `degrees` anticlockwise from the right: 4 and 90 make a diamond, 4
    // and 45 a square ("Polygon").
    static std::shared_ptr<Texture> Polygon(int size, int corners, float degrees);
    // Two pixels wide and `height` high, from `bottom` at the bottom row to `top` at the top one
    // ("Gradient"); stretched, it fills a sky.
    static std::shared_ptr<Texture> Gradient(int height, Color bottom, Color top);

    // A number in [0, 1) that `n` always gives, for scattering shapes the same way on every run
    // without drawing from the seeded random numbers.
    static float Scatter(std::uint32_t n);
};

} // namespace engine
