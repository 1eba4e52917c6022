// Draws a texture's rectangle scaled and tinted onto a picture, nearest sampled, as SDL's own
// copy would, at less cost and without a picture of the texture on the renderer: SDL's software
// renderer blends a scaled or tinted copy texel by texel on its slowest path, and scales a copy
// that overhangs the picture into a temporary picture of the copy's whole size first. So a large
// copy of a texture whose rows are mostly runs of equal texels fills each run that a band of rows
// shares as a rectangle, and every other texel is scaled and tinted here, from the texture's own
// pixels, into a scratch tile that SDL blends unscaled on its fast path; each piece is drawn on
// the pixels of its own texels, so that pieces meet without gaps.
//
// Main thread only, within one draw onto one renderer. Not supported: rotation, flips, linear
// sampling but in `DrawSmoothly`, textures other than RGBA32 (drawn as nothing).
#pragma once

#include "engine/Image.hpp"
#include "engine/Texture.hpp"

#include <SDL.h>
#include <cstdint>
#include <vector>

namespace render {

class TextureCache;

class ScaledCopy {
public:
    // A texture row's texels that show: those from `first` to `last` (exclusive) are not fully
    // transparent, and those from `runFirst` to `runLast` the longest run of equal ones among
    // them (empty when `runFirst == runLast`), all of colour `colour`.
    struct RowRun {
        int first = 0, last = 0, runFirst = 0, runLast = 0;
        std::uint32_t colour = 0;
    };
    // Each row's extent and longest run of equal texels; none when the runs are less than half
    // of what shows, as in a glow, where filling them would save less than drawing the rest in
    // bands costs.
    static std::vector<RowRun> FindRuns(const engine::Texture& texture);

    // Onto the `width` x `height` picture of `renderer`, within its clip rectangle if it has one.
    ScaledCopy(SDL_Renderer* renderer, int width, int height);
    ~ScaledCopy();
    ScaledCopy(const ScaledCopy&) = delete;
    ScaledCopy& operator=(const ScaledCopy&) = delete;

    // The `source` texels of `pixels` (counted from its top left) onto `target` (picture pixels
    // from the top left), times `tint`, blended; the texture's runs from `cache`.
    void Draw(TextureCache& cache, const engine::Texture& pixels, SDL_Rect source, SDL_FRect target,
              const engine::Color& tint);

    // The same, sampled linearly between the centres of the four nearest texels (a smoothly
    // scaled video frame), each pixel from where its centre falls among the texels' whatever
    // part of the picture is drawn; copied without blending when the texture is opaque and the
    // tint's alpha whole.
    void DrawSmoothly(TextureCache& cache, const engine::Texture& pixels, SDL_Rect source,
                      SDL_FRect target, const engine::Color& tint);

private:
    // A sprite's copy: `source` texels of `pixels` onto `target`, which overhangs the picture by
    // less than a texel on any side. SDL draws it onto the whole pixels of `drawn`; a texel
    // covers those of them whose centres it holds (nearest sampling), and each piece of the copy
    // is drawn onto the pixels of its texels, so that the pieces meet without gaps.
    struct Copy {
        const engine::Texture& pixels;
        SDL_Rect source;
        SDL_Rect drawn;
        engine::Color tint;

        Copy(const engine::Texture& pixels, SDL_Rect source, SDL_FRect target, engine::Color tint)
            : pixels(pixels),
              source(source), drawn{static_cast<int>(target.x), static_cast<int>(target.y),
                                    static_cast<int>(target.w), static_cast<int>(target.h)},
              tint(tint) {}

        // The first of `pixels` whose centre samples texel `texel` of `texels`, or `pixels`.
        static int FirstPixel(int texel, int texels, int pixels) {
            // The smallest j with (j + 0.5) * texels / pixels >= texel.
            const std::int64_t over = 2 * static_cast<std::int64_t>(texel) * pixels - texels;
            const std::int64_t per = 2 * static_cast<std::int64_t>(texels);
            return over <= 0
                       ? 0
                       : static_cast<int>(std::min<std::int64_t>((over + per - 1) / per, pixels));
        }

        // The picture's pixels SDL fills with the texels `part`.
        SDL_Rect Target(SDL_Rect part) const {
            const int left = FirstPixel(part.x - source.x, source.w, drawn.w);
            const int top = FirstPixel(part.y - source.y, source.h, drawn.h);
            const int right = FirstPixel(part.x + part.w - source.x, source.w, drawn.w);
            const int bottom = FirstPixel(part.y + part.h - source.y, source.h, drawn.h);
            return {drawn.x + left, drawn.y + top, right - left, bottom - top};
        }
    };

    void DrawBands(TextureCache& cache, const Copy& copy);
    void DrawPart(const Copy& copy, SDL_Rect part);
    void CopyThroughScratch(const Copy& copy, const SDL_Rect& target);
    template <class FillRow>
    void ThroughScratch(const SDL_Rect& shown, SDL_BlendMode blend, const FillRow& fill);
    void Fill(const Copy& copy, SDL_Rect part);

    SDL_Renderer* m_renderer;
    int m_width, m_height;
    SDL_Rect m_area; // the pixels it draws on
    SDL_Texture* m_scratch = nullptr;
    std::vector<std::uint32_t> m_columns, m_tinted;
    std::vector<unsigned> m_weights;
    std::vector<std::uint16_t> m_upper, m_lower;
};

} // namespace render
