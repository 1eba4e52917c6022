// The scaled copy draws each texel on the picture's pixels whose centres it holds, tinted and
// blended as SDL's own copy would, whichever way it takes: filled runs in bands, the scratch
// tiles, small copies and ones overhanging the picture, texels far larger than it. Its smooth
// copy mixes the nearest texels by where each pixel's centre falls, the same in any band.
#include "render/ScaledCopy.hpp"

#include "render/TextureCache.hpp"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

constexpr int WIDTH = 80;
constexpr int HEIGHT = 64;
constexpr std::uint8_t BACKDROP[4] = {10, 20, 30, 255};

struct Case {
    const char* name;
    int texels;      // the texture is this many texels square
    bool rowsOfRuns; // each row one colour but for its ends, or every texel its own
    SDL_Rect source; // texels
    int x, y, scale; // where the source's top left lands, and pixels per texel
    engine::Color tint;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Texel (x, y) of a texture: with runs, a row of one colour between two others; otherwise one of
// five colours in a pattern no run survives.
void Texel(const Case& c, int x, int y, std::uint8_t* rgba) {
    const int shade = c.rowsOfRuns ? (x == 0              ? 0
                                      : x == c.texels - 1 ? 1
                                                          : 2 + y % 2)
                                   : (x * 3 + y * 7 + x * y) % 5;
    rgba[0] = static_cast<std::uint8_t>(40 * shade + 30);
    rgba[1] = static_cast<std::uint8_t>(250 - 45 * shade);
    rgba[2] = static_cast<std::uint8_t>(shade % 2 ? 220 : 60);
    rgba[3] = 255;
}

class ScaledCopyTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScaledCopyTest, EachPixelShowsTheTexelItsCentreFallsInTintedOverThePicture) {
    const Case& c = GetParam();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, BACKDROP[0], BACKDROP[1], BACKDROP[2], BACKDROP[3]);
    SDL_RenderClear(renderer);

    auto texture =
        engine::Texture::Create(c.texels, c.texels, engine::TextureFormat::RGBA32, false);
    for (int y = 0; y < c.texels; ++y) {
        for (int x = 0; x < c.texels; ++x) {
            Texel(c, x, y, &texture->Pixels[static_cast<std::size_t>(y * c.texels + x) * 4]);
        }
    }
    render::TextureCache cache;
    cache.Use(renderer);
    {
        render::ScaledCopy copy(renderer, WIDTH, HEIGHT);
        const SDL_FRect target{static_cast<float>(c.x), static_cast<float>(c.y),
                               static_cast<float>(c.source.w * c.scale),
                               static_cast<float>(c.source.h * c.scale)};
        copy.Draw(cache, *texture, c.source, target, c.tint);
    }
    SDL_RenderPresent(renderer);

    const auto mod = [](std::uint8_t channel, float by) {
        return static_cast<int>(channel) * static_cast<int>(std::lround(by * 255)) / 255;
    };
    int wrong = 0;
    for (int py = 0; py < HEIGHT; ++py) {
        for (int px = 0; px < WIDTH; ++px) {
            const auto* shown =
                static_cast<const std::uint8_t*>(surface->pixels) + py * surface->pitch + px * 4;
            int expected[3] = {BACKDROP[0], BACKDROP[1], BACKDROP[2]};
            const int tx = px - c.x;
            const int ty = py - c.y;
            if (tx >= 0 && ty >= 0 && tx < c.source.w * c.scale && ty < c.source.h * c.scale) {
                std::uint8_t texel[4];
                Texel(c, c.source.x + tx / c.scale, c.source.y + ty / c.scale, texel);
                const int alpha = mod(texel[3], c.tint.a);
                const float tints[3] = {c.tint.r, c.tint.g, c.tint.b};
                for (int i = 0; i < 3; ++i) {
                    expected[i] =
                        (mod(texel[i], tints[i]) * alpha + expected[i] * (255 - alpha)) / 255;
                }
            }
            bool differs = false;
            for (int i = 0; i < 3; ++i) {
                differs |= std::abs(shown[i] - expected[i]) > 2;
            }
            if (differs && wrong++ < 3) {
                ADD_FAILURE() << "pixel " << px << ", " << py << " is " << int(shown[0]) << " "
                              << int(shown[1]) << " " << int(shown[2]) << ", not " << expected[0]
                              << " " << expected[1] << " " << expected[2];
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    cache.Clear();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

constexpr engine::Color PLAIN{1, 1, 1, 1};

// A picture of the test's size over the backdrop, and its software renderer.
struct Canvas {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    render::TextureCache cache;

    Canvas() {
        SDL_SetRenderDrawColor(renderer, BACKDROP[0], BACKDROP[1], BACKDROP[2], BACKDROP[3]);
        SDL_RenderClear(renderer);
        cache.Use(renderer);
    }
    ~Canvas() {
        cache.Clear();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    const std::uint8_t* At(int x, int y) const {
        return static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    }
};

TEST(SmoothScaledCopy, MixesTheTwoNearestTexelsAndHoldsTheEdgeTexelsAtTheEdges) {
    // Two columns, black and (200, 100, 40), four times as wide.
    auto texture = engine::Texture::Create(2, 2, engine::TextureFormat::RGBA32, false);
    for (int i = 0; i < 4; ++i) {
        const bool right = i % 2 == 1;
        std::uint8_t* texel = &texture->Pixels[static_cast<std::size_t>(i) * 4];
        texel[0] = right ? 200 : 0;
        texel[1] = right ? 100 : 0;
        texel[2] = right ? 40 : 0;
        texel[3] = 255;
    }
    Canvas canvas;
    {
        render::ScaledCopy copy(canvas.renderer, WIDTH, HEIGHT);
        copy.DrawSmoothly(canvas.cache, *texture, {0, 0, 2, 2}, {0, 0, 8, 4}, PLAIN);
    }
    SDL_RenderPresent(canvas.renderer);
    // Pixel x's centre lies (2x + 1) / 8 - 0.5 texels from the first texel's centre.
    const struct {
        int x, red;
    } columns[] = {{0, 0}, {1, 0}, {2, 25}, {3, 75}, {4, 125}, {5, 175}, {6, 200}, {7, 200}};
    for (const auto& column : columns) {
        EXPECT_EQ(canvas.At(column.x, 1)[0], column.red) << "column " << column.x;
        EXPECT_EQ(canvas.At(column.x, 3)[0], column.red) << "column " << column.x;
    }
    EXPECT_EQ(canvas.At(8, 1)[0], BACKDROP[0]);
}

TEST(SmoothScaledCopy, PaintsEachBandOfRowsAsTheWholeCopyHasIt) {
    const Case noisy{"noisy", 16, false, {0, 0, 16, 16}, 0, 0, 1, PLAIN};
    auto texture = engine::Texture::Create(16, 16, engine::TextureFormat::RGBA32, false);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Texel(noisy, x, y, &texture->Pixels[static_cast<std::size_t>(y * 16 + x) * 4]);
        }
    }
    // Opaque, copied, and faded, blended; at an uneven scale and place, part of it off the
    // picture.
    for (const float alpha : {1.0f, 0.6f}) {
        SCOPED_TRACE(alpha);
        const SDL_FRect target{-4.5f, 3.25f, 71.5f, 67.0f};
        const engine::Color tint{1, 1, 1, alpha};
        Canvas whole, banded;
        {
            render::ScaledCopy copy(whole.renderer, WIDTH, HEIGHT);
            copy.DrawSmoothly(whole.cache, *texture, {0, 0, 16, 16}, target, tint);
        }
        for (int top = 0; top < HEIGHT; top += 7) {
            const SDL_Rect band{0, top, WIDTH, std::min(7, HEIGHT - top)};
            SDL_RenderSetClipRect(banded.renderer, &band);
            render::ScaledCopy copy(banded.renderer, WIDTH, HEIGHT);
            copy.DrawSmoothly(banded.cache, *texture, {0, 0, 16, 16}, target, tint);
        }
        SDL_RenderPresent(whole.renderer);
        SDL_RenderPresent(banded.renderer);
        int differing = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            differing += std::memcmp(whole.At(0, y), banded.At(0, y), WIDTH * 4) != 0;
        }
        EXPECT_EQ(differing, 0) << " rows differ";
        EXPECT_NE(std::memcmp(whole.At(20, 20), BACKDROP, 3), 0) << "nothing was drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, ScaledCopyTest,
    ::testing::Values(
        Case{"small", 4, false, {0, 0, 4, 4}, 5, 7, 3, PLAIN},
        Case{"runs_in_bands", 16, true, {0, 0, 16, 16}, 8, 0, 4, PLAIN},
        Case{"runs_overhanging", 16, true, {0, 0, 16, 16}, -13, -9, 6, PLAIN},
        Case{"scratch_tiles", 16, false, {0, 0, 16, 16}, 3, 1, 4, PLAIN},
        Case{"scratch_overhanging", 16, false, {0, 0, 16, 16}, -7, -22, 7, PLAIN},
        Case{"part_of_the_texture", 16, false, {3, 5, 9, 6}, 2, 4, 8, PLAIN},
        Case{"texels_far_larger_than_the_picture", 2, false, {0, 0, 2, 2}, -170, -150, 200, PLAIN},
        Case{"tinted_runs", 16, true, {0, 0, 16, 16}, 0, 0, 5, {1, 0.5f, 0.25f, 1}},
        Case{"tinted_translucent_tiles", 16, false, {0, 0, 16, 16}, 0, 0, 5, {0.5f, 1, 1, 0.5f}},
        Case{"small_translucent", 4, false, {0, 0, 4, 4}, 30, 20, 4, {1, 1, 1, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
