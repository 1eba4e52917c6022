#include "engine/Shapes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr int SAMPLES = 4; // per axis, within each pixel, for soft edges

std::uint8_t Channel(float value) {
    // Clamped first, since a value outside 0 to 1 would not fit the byte. 0.5 gives 127.5, rounded
    // to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// A white texture whose alpha is `coverage` at the pixel's centre, or the share of the pixel's
// samples inside the shape; both take (x, y) from -1 to 1 across the texture, y up.
// The one still in use when there is one, so that scenes drawing the same shape (the level map
// and the level backgrounds) hold its pixels, and the renderer its picture, once.
template <class Coverage>
std::shared_ptr<Texture> White(const char* name, int size, Coverage coverage) {
    static std::map<std::pair<std::string, int>, std::weak_ptr<Texture>> drawn;
    std::weak_ptr<Texture>& kept = drawn[{name, size}];
    if (auto texture = kept.lock()) {
        return texture;
    }
    auto texture = Texture::Create(size, size, TextureFormat::RGBA32, false);
    kept = texture;
    texture->Name = name;
    const float pixel = 2.0f / static_cast<float>(texture->Width);
    for (int row = 0; row < texture->Height; ++row) {
        for (int column = 0; column < texture->Width; ++column) {
            float sum = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const float x = -1 + pixel * (static_cast<float>(column) +
                                                  (static_cast<float>(sx) + 0.5f) / SAMPLES);
                    const float y = 1 - pixel * (static_cast<float>(row) +
                                                 (static_cast<float>(sy) + 0.5f) / SAMPLES);
                    sum += coverage(x, y);
                }
            }
            std::uint8_t* at = &texture->Pixels[(static_cast<std::size_t>(row) * texture->Width +
                                                 static_cast<std::size_t>(column)) *
                                                4];
            at[0] = at[1] = at[2] = 255;
            at[3] = Channel(sum / (SAMPLES * SAMPLES));
        }
    }
    return texture;
}

// Whether (x, y) lies within the outline through `corners`, by the even-odd rule.
bool Inside(const std::vector<Vector2>& corners, float x, float y) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Vector2 a = corners[i];
        const Vector2 b = corners[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace

std::shared_ptr<Texture> Shapes::Disc(int size) {
    return White("Disc", size, [](float x, float y) { return x * x + y * y <= 1 ? 1.0f : 0.0f; });
}

std::shared_ptr<Texture> Shapes::Glow(int size) {
    return White("Glow", size, [](float x, float y) {
        // Corners lie up to 1.41 from the centre. Without the floor at 0, squaring the negative
        // fade would make them visible again.
        const float fade = std::max(0.0f, 1 - std::sqrt(x * x + y * y));
        return fade * fade;
    });
}

std::shared_ptr<Texture> Shapes::Star(int size) {
    // Ten corners, alternating between the points and the inner corners, from the top point on.
    constexpr float INNER = 0.5f;
    std::vector<Vector2> corners(10);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const float angle =
            std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        const float radius = i % 2 == 0 ? 1 : INNER;
        corners[i] = {radius * std::cos(angle), radius * std::sin(angle)};
    }
    // Five points reach 1 up and about 0.81 down: move the star down to centre it.
    const float shift = (1 - std::sin(std::numbers::pi_v<float> * 0.3f)) / 2;
    return White("Star", size, [corners, shift](float x, float y) {
        return Inside(corners, x, y + shift) ? 1.0f : 0.0f;
    });
}

std::shared_ptr<Texture> Shapes::Polygon(int size, int corners, float degrees) {
    std::vector<Vector2> outline(static_cast<std::size_t>(std::max(corners, 3)));
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const float angle = degrees * std::numbers::pi_v<float> / 180 +
                            2 * std::numbers::pi_v<float> * static_cast<float>(i) /
                                static_cast<float>(outline.size());
        outline[i] = {std::cos(angle), std::sin(angle)};
    }
    return White("Polygon", size,
                 [outline](float x, float y) { return Inside(outline, x, y) ? 1.0f : 0.0f; });
}

std::shared_ptr<Texture> Shapes::Gradient(int height, Color bottom, Color top) {
    auto texture = Texture::Create(2, height, TextureFormat::RGBA32, false);
    texture->Name = "Gradient";
    for (int row = 0; row < texture->Height; ++row) {
        // Rows run top to bottom.
        const float t = texture->Height > 1
                            ? static_cast<float>(row) / static_cast<float>(texture->Height - 1)
                            : 0;
        const std::array<std::uint8_t, 4> colour{
            Channel(top.r + (bottom.r - top.r) * t), Channel(top.g + (bottom.g - top.g) * t),
            Channel(top.b + (bottom.b - top.b) * t), Channel(top.a + (bottom.a - top.a) * t)};
        for (int column = 0; column < 2; ++column) {
            std::copy(colour.begin(), colour.end(),
                      &texture->Pixels[(static_cast<std::size_t>(row) * 2 + column) * 4]);
        }
    }
    return texture;
}

float Shapes::Scatter(std::uint32_t n) {
    // Unsigned 32-bit arithmetic wraps by definition, so the result is the same on every platform.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // The remainder is at most 9999, so the result stays below 1, in steps of 0.0001; different
    // `n` can share a value.
    return static_cast<float>(n % 10000u) / 10000.0f;
}

} // namespace engine
