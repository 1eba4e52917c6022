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
    : m_renderer(renderer), m_width(width), m_height(height) {}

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

// The copy's texels onto the pixels `target` of `copy.drawn` on the picture, each pixel the
// texel its centre falls in, tinted as SDL tints; nothing when SDL cannot make or lock the
// scratch texture.
void ScaledCopy::CopyThroughScratch(const Copy& copy, const SDL_Rect& target) {
    const SDL_Rect picture{0, 0, m_width, m_height};
    SDL_Rect shown;
    if (!SDL_IntersectRect(&target, &picture, &shown)) {
        return;
    }
    if (!m_scratch) {
        // Packed, as the tinted texels are made, whatever the byte order.
        m_scratch = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888,
                                      SDL_TEXTUREACCESS_STREAMING, SCRATCH_SIZE, SCRATCH_SIZE);
        if (!m_scratch) {
            return;
        }
        SDL_SetTextureBlendMode(m_scratch, SDL_BLENDMODE_BLEND);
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
            const std::uint32_t* column = &m_columns[static_cast<std::size_t>(left)];
            int tintedRow = -1;
            for (int y = 0; y < rows; ++y) {
                const int row = texel(shown.y + top + y - copy.drawn.y, copy.source.y,
                                      copy.source.h, copy.drawn.h);
                auto* to = static_cast<std::uint8_t*>(locked) +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
                if (row == tintedRow) {
                    std::memcpy(to, to - pitch, static_cast<std::size_t>(columns) * 4);
                    continue;
                }
                tintRow(row, column[0], column[columns - 1]);
                tintedRow = row;
                for (int x = 0; x < columns; ++x) {
                    std::memcpy(to + static_cast<std::size_t>(x) * 4, &m_tinted[column[x]], 4);
                }
            }
            SDL_UnlockTexture(m_scratch);
            const SDL_Rect onPicture{shown.x + left, shown.y + top, columns, rows};
            SDL_RenderCopy(m_renderer, m_scratch, &tile, &onPicture);
        }
    }
}

// The texels `part` of the copy's source, all of the colour of its first, filled with it as
// nearest sampling draws them; an opaque colour replaces the picture's.
void ScaledCopy::Fill(const Copy& copy, SDL_Rect part) {
    const SDL_Rect target = copy.Target(part);
    const SDL_Rect picture{0, 0, m_width, m_height};
    SDL_Rect shown;
    if (part.w <= 0 || part.h <= 0 || !SDL_IntersectRect(&target, &picture, &shown)) {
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
