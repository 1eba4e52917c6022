#include "render/ScaledCopy.hpp"

#include "render/Palette.hpp"
#include "render/PictureCut.hpp"
#include "render/TextureCache.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace render {
namespace {

// A copy larger than this many pixels has each run of equal texels in its rows filled as a
// rectangle instead, a band of up to `BAND_ROWS` rows at a time, and only the rest copied: a
// stretched disc or gradient is then mostly fills.
constexpr float SMALLEST_BANDED_COPY = 64 * 64;
constexpr int BAND_ROWS = 4;

// Texels are scaled and tinted here, nearest sampled, into a scratch texture `SCRATCH_SIZE`
// pixels square, a tile at a time, which SDL then blends onto the picture unscaled on its fast
// path.
constexpr int SCRATCH_SIZE = 256;

} // namespace

ScaledCopy::ScaledCopy(SDL_Renderer* renderer, int width, int height)
    : m_renderer(renderer), m_width(width), m_height(height), m_area{0, 0, width, height} {
    // Nothing outside the clip rectangle would show: no texel is scaled for it.
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer, &clip);
        if (!SDL_IntersectRect(&clip, &m_area, &m_area)) {
            m_area = {};
        }
    }
}

ScaledCopy::~ScaledCopy() {
    if (m_scratch) {
        SDL_DestroyTexture(m_scratch);
    }
}

void ScaledCopy::Draw(TextureCache& cache, const engine::Texture& pixels, SDL_Rect source,
                      SDL_FRect target, const engine::Color& tint) {
    if (pixels.Format() != engine::TextureFormat::RGBA32 || pixels.Pixels.empty() ||
        !CutToPicture(source, target, m_width, m_height)) {
        return;
    }
    const Copy copy(pixels, source, target, tint);
    if (copy.drawn.w <= 0 || copy.drawn.h <= 0) {
        return;
    }
    if (static_cast<float>(copy.drawn.w) * static_cast<float>(copy.drawn.h) >=
            SMALLEST_BANDED_COPY &&
        !cache.Runs(pixels).empty()) {
        DrawBands(cache, copy);
        return;
    }
    DrawPart(copy, source);
}

// The copy's source in bands of rows: in each, the run of equal texels all its rows share is
// filled, and the texels either side of it copied.
void ScaledCopy::DrawBands(TextureCache& cache, const Copy& copy) {
    const std::vector<RowRun>& runs = cache.Runs(copy.pixels);
    const SDL_Rect& source = copy.source;
    const int right = source.x + source.w;
    // A row's run and extent within the source; an empty extent is `right` to `source.x`,
    // which leaves the band's unchanged.
    const auto within = [&](int y) {
        RowRun run = runs[static_cast<std::size_t>(y)];
        run.first = std::max(run.first, source.x);
        run.last = std::min(run.last, right);
        if (run.first >= run.last) {
            run.first = right;
            run.last = source.x;
        }
        run.runFirst = std::max(run.runFirst, source.x);
        run.runLast = std::min(run.runLast, right);
        if (run.runFirst >= run.runLast) {
            run.runFirst = run.runLast = 0;
        }
        return run;
    };
    const int bottom = source.y + source.h;
    for (int y = source.y; y < bottom;) {
        RowRun band = within(y);
        const bool filled = band.runFirst < band.runLast;
        int next = y + 1;
        for (; next < bottom && next - y < BAND_ROWS; ++next) {
            const RowRun row = within(next);
            const bool rowFilled = row.runFirst < row.runLast;
            if (rowFilled != filled || (filled && (row.colour != band.colour ||
                                                   std::max(band.runFirst, row.runFirst) >=
                                                       std::min(band.runLast, row.runLast)))) {
                break;
            }
            band.first = std::min(band.first, row.first);
            band.last = std::max(band.last, row.last);
            band.runFirst = std::max(band.runFirst, row.runFirst);
            band.runLast = std::min(band.runLast, row.runLast);
        }
        const int rows = next - y;
        if (filled) {
            DrawPart(copy, {band.first, y, band.runFirst - band.first, rows});
            Fill(copy, {band.runFirst, y, band.runLast - band.runFirst, rows});
            DrawPart(copy, {band.runLast, y, band.last - band.runLast, rows});
        } else {
            DrawPart(copy, {band.first, y, band.last - band.first, rows});
        }
        y = next;
    }
}

// The texels `part` of the copy's source, on the pixels SDL would fill with them.
void ScaledCopy::DrawPart(const Copy& copy, SDL_Rect part) {
    if (part.w <= 0 || part.h <= 0) {
        return;
    }
    const SDL_Rect target = copy.Target(part);
    if (target.w > 0 && target.h > 0) {
        CopyThroughScratch(copy, target);
    }
}

// The pixels `shown` of the picture through the scratch texture, a tile at a time, blended as
// `blend` says: `fill(y, x, columns, to, above)` writes the `columns` packed pixels of picture row
// `y` from column `x` on into `to`, where `above` is the same tile's row above it, or null on the
// tile's first row. Nothing when SDL cannot make or lock the scratch texture.
template <class FillRow>
void ScaledCopy::ThroughScratch(const SDL_Rect& shown, SDL_BlendMode blend, const FillRow& fill) {
    if (!m_scratch) {
        // Packed, as the tinted texels are made, whatever the byte order.
        m_scratch = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888,
                                      SDL_TEXTUREACCESS_STREAMING, SCRATCH_SIZE, SCRATCH_SIZE);
        if (!m_scratch) {
            return;
        }
    }
    SDL_SetTextureBlendMode(m_scratch, blend);
    for (int top = 0; top < shown.h; top += SCRATCH_SIZE) {
        const int rows = std::min(SCRATCH_SIZE, shown.h - top);
        for (int left = 0; left < shown.w; left += SCRATCH_SIZE) {
            const int columns = std::min(SCRATCH_SIZE, shown.w - left);
            const SDL_Rect tile{0, 0, columns, rows};
            void* locked = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(m_scratch, &tile, &locked, &pitch) != 0) {
                return;
            }
            for (int y = 0; y < rows; ++y) {
                auto* to = static_cast<std::uint8_t*>(locked) +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
                fill(shown.y + top + y, shown.x + left, columns, to, y == 0 ? nullptr : to - pitch);
            }
            SDL_UnlockTexture(m_scratch);
            const SDL_Rect onPicture{shown.x + left, shown.y + top, columns, rows};
            SDL_RenderCopy(m_renderer, m_scratch, &tile, &onPicture);
        }
    }
}

// The copy's texels onto the pixels `target` of `copy.drawn` on the picture, each pixel the
// texel its centre falls in, tinted as SDL tints.
void ScaledCopy::CopyThroughScratch(const Copy& copy, const SDL_Rect& target) {
    SDL_Rect shown;
    if (!SDL_IntersectRect(&target, &m_area, &shown)) {
        return;
    }
    const auto texel = [](int pixel, int first, int texels, int pixels) {
        return first + static_cast<int>((2 * static_cast<std::int64_t>(pixel) + 1) * texels /
                                        (2 * static_cast<std::int64_t>(pixels)));
    };
    // The texel of each shown column, counted from the first shown.
    m_columns.resize(static_cast<std::size_t>(shown.w));
    const int leftTexel = texel(shown.x - copy.drawn.x, copy.source.x, copy.source.w, copy.drawn.w);
    for (int x = 0; x < shown.w; ++x) {
        m_columns[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(
            texel(shown.x + x - copy.drawn.x, copy.source.x, copy.source.w, copy.drawn.w) -
            leftTexel);
    }
    const int texels = static_cast<int>(m_columns.back()) + 1;
    m_tinted.resize(static_cast<std::size_t>(texels));
    const engine::Color& tint = copy.tint;
    const unsigned modulate[4] = {Channel(tint.r), Channel(tint.g), Channel(tint.b),
                                  Channel(tint.a)};
    // The shown texels `first` to `last` of a row, tinted as SDL tints.
    const auto tintRow = [&](int row, std::uint32_t first, std::uint32_t last) {
        const std::uint8_t* from =
            &copy.pixels.Pixels[(static_cast<std::size_t>(row) * copy.pixels.Width +
                                 static_cast<std::size_t>(leftTexel) + first) *
                                4];
        for (std::uint32_t x = first; x <= last; ++x, from += 4) {
            m_tinted[x] = static_cast<std::uint32_t>(from[0] * modulate[0] / 255) |
                          static_cast<std::uint32_t>(from[1] * modulate[1] / 255) << 8 |
                          static_cast<std::uint32_t>(from[2] * modulate[2] / 255) << 16 |
                          static_cast<std::uint32_t>(from[3] * modulate[3] / 255) << 24;
        }
    };
    int tintedRow = -1;
    ThroughScratch(
        shown, SDL_BLENDMODE_BLEND,
        [&](int y, int x, int columns, std::uint8_t* to, const std::uint8_t* above) {
            const int row = texel(y - copy.drawn.y, copy.source.y, copy.source.h, copy.drawn.h);
            if (above && row == tintedRow) {
                std::memcpy(to, above, static_cast<std::size_t>(columns) * 4);
                return;
            }
            const std::uint32_t* column = &m_columns[static_cast<std::size_t>(x - shown.x)];
            tintRow(row, column[0], column[columns - 1]);
            tintedRow = row;
            for (int i = 0; i < columns; ++i) {
                std::memcpy(to + static_cast<std::size_t>(i) * 4, &m_tinted[column[i]], 4);
            }
        });
}

void ScaledCopy::DrawSmoothly(TextureCache& cache, const engine::Texture& pixels, SDL_Rect source,
                              SDL_FRect target, const engine::Color& tint) {
    if (pixels.Format() != engine::TextureFormat::RGBA32 || pixels.Pixels.empty() ||
        !CutToPicture(source, target, m_width, m_height)) {
        return;
    }
    const SDL_Rect drawn{static_cast<int>(target.x), static_cast<int>(target.y),
                         static_cast<int>(target.w), static_cast<int>(target.h)};
    SDL_Rect shown;
    if (drawn.w <= 0 || drawn.h <= 0 || !SDL_IntersectRect(&drawn, &m_area, &shown)) {
        return;
    }
    // Where the centre of pixel `pixel` of `pixels` falls among the centres of `texels`: the
    // texel before it and, in 256ths, how far on to the next; the edges' texels reach the edges.
    const auto place = [](int pixel, int texels, int pixels) {
        const std::int64_t at =
            (2 * static_cast<std::int64_t>(pixel) + 1) * texels * 128 / pixels - 128;
        const std::int64_t last = static_cast<std::int64_t>(texels - 1) * 256;
        const std::int64_t clamped = std::clamp<std::int64_t>(at, 0, last);
        return std::pair{static_cast<int>(clamped / 256), static_cast<unsigned>(clamped % 256)};
    };
    m_columns.resize(static_cast<std::size_t>(shown.w));
    m_weights.resize(static_cast<std::size_t>(shown.w));
    for (int x = 0; x < shown.w; ++x) {
        const auto [texel, weight] = place(shown.x + x - drawn.x, source.w, drawn.w);
        m_columns[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(source.x + texel);
        m_weights[static_cast<std::size_t>(x)] = weight;
    }
    const unsigned modulate[4] = {Channel(tint.r), Channel(tint.g), Channel(tint.b),
                                  Channel(tint.a)};
    // Texture row `row` mixed across at the tile's columns; two rows kept, the upper and the
    // lower of the pixel row. Each mix is rounded to a level, so that the mix down fits in 16
    // bits, which the compiler spreads over vector lanes.
    const std::size_t texelsAcross = static_cast<std::size_t>(pixels.Width);
    const auto mixAcross = [&](int row, int first, int columns, std::vector<std::uint16_t>& into) {
        into.resize(static_cast<std::size_t>(columns) * 4);
        const std::uint8_t* texels =
            &pixels.Pixels[static_cast<std::size_t>(row) * texelsAcross * 4];
        for (int i = 0; i < columns; ++i) {
            const std::size_t x = static_cast<std::size_t>(first + i);
            const std::uint8_t* left = texels + static_cast<std::size_t>(m_columns[x]) * 4;
            const unsigned weight = m_weights[x];
            // The right texel is read only where it counts: the last texel has no right one.
            const std::uint8_t* right = weight ? left + 4 : left;
            for (int c = 0; c < 4; ++c) {
                into[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint16_t>(
                        (left[c] * (256 - weight) + right[c] * weight + 128) >> 8);
            }
        }
    };
    const bool plain =
        modulate[0] == 255 && modulate[1] == 255 && modulate[2] == 255 && modulate[3] == 255;
    int upperRow = -1, lowerRow = -1, mixedFrom = -1;
    const bool covers = modulate[3] == 255 && cache.Opaque(pixels);
    ThroughScratch(shown, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                   [&](int y, int x, int columns, std::uint8_t* to, const std::uint8_t*) {
                       const auto [texel, weight] = place(y - drawn.y, source.h, drawn.h);
                       const int upper = source.y + texel;
                       const int lower = weight ? upper + 1 : upper;
                       if (mixedFrom != x) {
                           upperRow = lowerRow = -1;
                           mixedFrom = x;
                       }
                       if (upper == lowerRow) {
                           std::swap(m_upper, m_lower);
                           upperRow = lowerRow;
                           lowerRow = -1;
                       }
                       if (upper != upperRow) {
                           mixAcross(upper, x - shown.x, columns, m_upper);
                           upperRow = upper;
                       }
                       if (lower != lowerRow && lower != upper) {
                           mixAcross(lower, x - shown.x, columns, m_lower);
                           lowerRow = lower;
                       }
                       const std::uint16_t* above = m_upper.data();
                       const std::uint16_t* below = lower == upper ? above : m_lower.data();
                       const auto down = static_cast<std::uint16_t>(weight);
                       const auto keep = static_cast<std::uint16_t>(256 - weight);
                       const std::size_t channels = static_cast<std::size_t>(columns) * 4;
                       if (plain) {
                           for (std::size_t i = 0; i < channels; ++i) {
                               // At most 255 * 256 + 128.
                               const auto mixed = static_cast<std::uint16_t>(above[i] * keep +
                                                                             below[i] * down + 128);
                               to[i] = static_cast<std::uint8_t>(mixed >> 8);
                           }
                           return;
                       }
                       for (std::size_t i = 0; i < channels; ++i) {
                           const auto mixed =
                               static_cast<std::uint16_t>(above[i] * keep + below[i] * down + 128);
                           to[i] = static_cast<std::uint8_t>((mixed >> 8) * modulate[i % 4] / 255);
                       }
                   });
}

// The texels `part` of the copy's source, all of the colour of its first, filled with it as
// nearest sampling draws them; an opaque colour replaces the picture's.
void ScaledCopy::Fill(const Copy& copy, SDL_Rect part) {
    const SDL_Rect target = copy.Target(part);
    SDL_Rect shown;
    if (part.w <= 0 || part.h <= 0 || !SDL_IntersectRect(&target, &m_area, &shown)) {
        return;
    }
    const std::uint8_t* texel =
        &copy.pixels.Pixels[(static_cast<std::size_t>(part.y) * copy.pixels.Width +
                             static_cast<std::size_t>(part.x)) *
                            4];
    const engine::Color& tint = copy.tint;
    const std::uint8_t alpha = Channel(texel[3] / 255.0f * tint.a);
    SDL_SetRenderDrawColor(m_renderer, Channel(texel[0] / 255.0f * tint.r),
                           Channel(texel[1] / 255.0f * tint.g), Channel(texel[2] / 255.0f * tint.b),
                           alpha);
    SDL_SetRenderDrawBlendMode(m_renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderFillRect(m_renderer, &shown);
}

std::vector<ScaledCopy::RowRun> ScaledCopy::FindRuns(const engine::Texture& texture) {
    std::vector<RowRun> runs(static_cast<std::size_t>(texture.Height));
    std::int64_t shown = 0;
    std::int64_t filled = 0;
    for (int y = 0; y < texture.Height; ++y) {
        const std::uint8_t* row = &texture.Pixels[static_cast<std::size_t>(y) * texture.Width * 4];
        RowRun& run = runs[static_cast<std::size_t>(y)];
        run.first = INT_MAX;
        run.last = 0;
        int start = 0;
        std::uint32_t previous = 0;
        for (int x = 0; x < texture.Width; ++x) {
            std::uint32_t texel;
            std::memcpy(&texel, row + static_cast<std::size_t>(x) * 4, 4);
            if (x == 0 || texel != previous) {
                start = x;
                previous = texel;
            }
            if (row[static_cast<std::size_t>(x) * 4 + 3] == 0) {
                continue;
            }
            run.first = std::min(run.first, x);
            run.last = x + 1;
            if (x + 1 - start > run.runLast - run.runFirst) {
                run.runFirst = start;
                run.runLast = x + 1;
                run.colour = texel;
            }
        }
        shown += std::max(0, run.last - run.first);
        filled += run.runLast - run.runFirst;
    }
    if (2 * filled < shown) {
        runs.clear();
    }
    return runs;
}

} // namespace render
