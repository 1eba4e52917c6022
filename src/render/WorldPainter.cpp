#include "render/WorldPainter.hpp"

#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Transform.hpp"
#include "render/Clip.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace render {
namespace {

// SDL's software renderer scales a copy that overhangs the picture into a temporary picture of
// the copy's whole size first: an overhanging part larger than this many pixels is drawn in
// smaller pieces, so that the temporary stays small.
constexpr float LARGEST_OVERHANGING_COPY = 256 * 256;

// SDL blends a scaled or tinted copy texel by texel on its slowest path. A copy larger than this
// many pixels has each run of equal texels in its rows filled as a rectangle instead, a band of
// up to `BAND_ROWS` rows at a time, and only the rest copied: a stretched disc or gradient is
// then mostly fills.
constexpr float SMALLEST_BANDED_COPY = 64 * 64;
constexpr int BAND_ROWS = 4;

// A copy onto more than this many pixels is scaled and tinted here, nearest sampled, into a
// scratch texture `SCRATCH_SIZE` pixels square, a tile at a time, which SDL then blends onto the
// picture unscaled on its fast path.
constexpr int SMALLEST_SCRATCH_COPY = 32 * 32;
constexpr int SCRATCH_SIZE = 256;

// Fonts smaller than this cannot be read; larger ones are not worth rasterising.
constexpr float SMALLEST_TEXT_PX = 4;
constexpr float LARGEST_TEXT_PX = 1000;

struct Drawable {
    int sortingOrder;
    const engine::SpriteRenderer* sprite; // or
    const engine::TextMesh* text;
};

void Collect(const engine::GameObject& object, std::vector<Drawable>& found) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    for (const auto* sprite : object.GetComponents<engine::SpriteRenderer>()) {
        if (sprite->IsActiveAndEnabled()) {
            found.push_back({sprite->SortingOrder, sprite, nullptr});
        }
    }
    for (const auto* text : object.GetComponents<engine::TextMesh>()) {
        if (text->IsActiveAndEnabled()) {
            found.push_back({text->SortingOrder, nullptr, text});
        }
    }
    for (const engine::Transform* child : object.GetTransform()->GetChildren()) {
        Collect(*child->GetGameObject(), found);
    }
}

Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// World units to the picture's pixels, y down from the top left.
struct View {
    float centreX, centreY; // the camera's, in the world
    float pixelsPerUnit;
    float width, height; // the picture's, in pixels

    SDL_FPoint ToPixels(float x, float y) const {
        return {(x - centreX) * pixelsPerUnit + width / 2,
                height / 2 - (y - centreY) * pixelsPerUnit};
    }
};

// A texture row's texels that show: those from `first` to `last` (exclusive) are not fully
// transparent, and those from `runFirst` to `runLast` the longest run of equal ones among
// them (empty when `runFirst == runLast`), all of colour `colour`.
struct RowRun {
    int first = 0, last = 0, runFirst = 0, runLast = 0;
    std::uint32_t colour = 0;
};

// A world text as SDL_ttf renders it, in its colour.
struct TextKey {
    std::string text;
    int pixelSize, outline;
    std::uint32_t colour;
    auto operator<=>(const TextKey&) const = default;
};

struct RenderedText {
    SDL_Texture* texture;
    int width, height;
    bool used;
};

// A texture as SDL draws it, and its rows' runs, made when first needed.
struct Picture {
    SDL_Texture* texture;
    bool runsFound;
    std::vector<RowRun> runs;
    bool used;
};

} // namespace

// What draws made that the next may use again, and their renderer's textures.
struct WorldPainter::Kept {
    std::map<TextKey, RenderedText> texts;
    std::map<std::uint64_t, Picture> pictures; // by the texture's revision

    // Lets go of what the last draw did not use (everything with `all`).
    void Sweep(bool all) {
        const auto sweep = [all](auto& kept) {
            for (auto entry = kept.begin(); entry != kept.end();) {
                auto& value = entry->second;
                if (value.used && !all) {
                    value.used = false;
                    ++entry;
                    continue;
                }
                if (value.texture) {
                    SDL_DestroyTexture(value.texture);
                }
                entry = kept.erase(entry);
            }
        };
        sweep(texts);
        sweep(pictures);
    }
};

namespace {

class Frame {
public:
    Frame(SDL_Renderer* renderer, const View& view, const WorldPainter::FontSource& font,
          WorldPainter::Kept& kept)
        : m_renderer(renderer), m_view(view), m_font(font), m_kept(kept) {}
    ~Frame() {
        if (m_scratch) {
            SDL_DestroyTexture(m_scratch);
        }
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void Draw(const engine::SpriteRenderer& drawable) {
        const engine::Sprite* sprite = drawable.sprite.get();
        SDL_Texture* texture =
            sprite && sprite->GetTexture() ? Texture(*sprite->GetTexture()) : nullptr;
        const engine::Transform& transform = *drawable.GetTransform();
        const engine::Vector3 position = transform.Position();
        const engine::Vector3 scale = transform.LossyScale();
        const engine::Rect area = sprite ? sprite->GetRect() : engine::Rect{};
        const float perUnit = sprite ? sprite->GetPixelsPerUnit() : 0;
        if (!texture || perUnit <= 0 || scale.x <= 0 || scale.y <= 0) {
            return;
        }
        const float width = area.width / perUnit * scale.x;
        const float height = area.height / perUnit * scale.y;
        const engine::Vector2 pivot = sprite->GetPivot();
        const SDL_FPoint topLeft =
            m_view.ToPixels(position.x - pivot.x * width, position.y + (1 - pivot.y) * height);
        SDL_FRect target{topLeft.x, topLeft.y, width * m_view.pixelsPerUnit,
                         height * m_view.pixelsPerUnit};
        const int textureHeight = sprite->GetTexture()->Height;
        SDL_Rect source{static_cast<int>(area.x),
                        static_cast<int>(static_cast<float>(textureHeight) - area.y - area.height),
                        static_cast<int>(area.width), static_cast<int>(area.height)};
        if (!ClipToPicture(source, target, static_cast<int>(m_view.width),
                           static_cast<int>(m_view.height))) {
            return;
        }
        const engine::Color& tint = drawable.Color;
        SDL_SetTextureColorMod(texture, Channel(tint.r), Channel(tint.g), Channel(tint.b));
        SDL_SetTextureAlphaMod(texture, Channel(tint.a));
        const Copy copy(texture, *sprite->GetTexture(), source, target, tint);
        if (copy.drawn.w <= 0 || copy.drawn.h <= 0) {
            return;
        }
        if (static_cast<float>(copy.drawn.w) * static_cast<float>(copy.drawn.h) >=
            SMALLEST_BANDED_COPY) {
            if (const std::vector<RowRun>& runs = Runs(*sprite->GetTexture()); !runs.empty()) {
                DrawBands(copy, runs);
                return;
            }
        }
        // The texels wholly on the picture in one copy, which SDL scales straight onto it; those
        // the picture's edges cut (a row or column at most on each side) around it.
        const int left = target.x < 0 ? 1 : 0;
        const int top = target.y < 0 ? 1 : 0;
        const int right = target.x + target.w > m_view.width ? 1 : 0;
        const int bottom = target.y + target.h > m_view.height ? 1 : 0;
        const int innerW = source.w - left - right;
        const int innerH = source.h - top - bottom;
        DrawPart(copy, {source.x + left, source.y + top, innerW, innerH});
        DrawPart(copy, {source.x, source.y, source.w, top});
        DrawPart(copy, {source.x, source.y + source.h - bottom, source.w, bottom});
        DrawPart(copy, {source.x, source.y + top, left, innerH});
        DrawPart(copy, {source.x + source.w - right, source.y + top, right, innerH});
    }

    void Draw(const engine::TextMesh& drawable) {
        const engine::Transform& transform = *drawable.GetTransform();
        const float size = drawable.CharacterSize * transform.LossyScale().y * m_view.pixelsPerUnit;
        const int pixelSize = static_cast<int>(std::lround(std::min(size, LARGEST_TEXT_PX)));
        TTF_Font* font =
            !drawable.text.empty() && size >= SMALLEST_TEXT_PX ? m_font(pixelSize) : nullptr;
        if (!font) {
            return;
        }
        const engine::Vector3 position = transform.Position();
        const SDL_FPoint centre = m_view.ToPixels(position.x, position.y);
        const int outline =
            static_cast<int>(std::lround(drawable.OutlineWidth * m_view.pixelsPerUnit));
        if (outline > 0) {
            DrawLines(font, {drawable.text, pixelSize, outline, Packed(drawable.OutlineColor)},
                      centre);
        }
        DrawLines(font, {drawable.text, pixelSize, 0, Packed(drawable.Color)}, centre);
    }

private:
    // A sprite's copy: `source` texels of `pixels` onto `target`, which overhangs the picture by
    // less than a texel on any side. SDL draws it onto the whole pixels of `drawn`; a texel
    // covers those of them whose centres it holds (nearest sampling), and each piece of the copy
    // is drawn onto the pixels of its texels, so that the pieces meet without gaps.
    struct Copy {
        SDL_Texture* texture;
        const engine::Texture& pixels;
        SDL_Rect source;
        SDL_Rect drawn;
        engine::Color tint;

        Copy(SDL_Texture* texture, const engine::Texture& pixels, SDL_Rect source, SDL_FRect target,
             engine::Color tint)
            : texture(texture), pixels(pixels),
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

    // The copy's source in bands of rows: in each, the run of equal texels all its rows share is
    // filled, and the texels either side of it copied.
    void DrawBands(const Copy& copy, const std::vector<RowRun>& runs) {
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

    // The texels `part` of the copy's source, split until each piece lies on the picture or is
    // small; a single texel larger than that is filled with its colour, which is what nearest
    // sampling draws of it.
    void DrawPart(const Copy& copy, SDL_Rect part) {
        if (part.w <= 0 || part.h <= 0) {
            return;
        }
        const SDL_Rect target = copy.Target(part);
        if (target.w <= 0 || target.h <= 0) {
            return;
        }
        if (target.w * target.h >= SMALLEST_SCRATCH_COPY && CopyThroughScratch(copy, target)) {
            return;
        }
        const int width = static_cast<int>(m_view.width);
        const int height = static_cast<int>(m_view.height);
        const bool inside = target.x >= 0 && target.y >= 0 && target.x + target.w <= width &&
                            target.y + target.h <= height;
        if (inside || static_cast<float>(target.w) * static_cast<float>(target.h) <=
                          LARGEST_OVERHANGING_COPY) {
            SDL_RenderCopy(m_renderer, copy.texture, &part, &target);
        } else if (part.w > 1 && (part.h == 1 || target.w >= target.h)) {
            DrawPart(copy, {part.x, part.y, part.w / 2, part.h});
            DrawPart(copy, {part.x + part.w / 2, part.y, part.w - part.w / 2, part.h});
        } else if (part.h > 1) {
            DrawPart(copy, {part.x, part.y, part.w, part.h / 2});
            DrawPart(copy, {part.x, part.y + part.h / 2, part.w, part.h - part.h / 2});
        } else {
            Fill(copy, part);
        }
    }

    // The copy's texels onto the pixels `target` of `copy.drawn` on the picture, each pixel the
    // texel its centre falls in, tinted as SDL tints; false when there is no scratch texture.
    bool CopyThroughScratch(const Copy& copy, const SDL_Rect& target) {
        const SDL_Rect picture{0, 0, static_cast<int>(m_view.width),
                               static_cast<int>(m_view.height)};
        SDL_Rect shown;
        if (!SDL_IntersectRect(&target, &picture, &shown)) {
            return true;
        }
        if (!m_scratch) {
            // Packed, as the tinted texels are made, whatever the byte order.
            m_scratch = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888,
                                          SDL_TEXTUREACCESS_STREAMING, SCRATCH_SIZE, SCRATCH_SIZE);
            if (!m_scratch) {
                return false;
            }
            SDL_SetTextureBlendMode(m_scratch, SDL_BLENDMODE_BLEND);
        }
        const auto texel = [](int pixel, int first, int texels, int pixels) {
            return first + static_cast<int>((2 * static_cast<std::int64_t>(pixel) + 1) * texels /
                                            (2 * static_cast<std::int64_t>(pixels)));
        };
        // The texel of each shown column, counted from the first shown.
        m_columns.resize(static_cast<std::size_t>(shown.w));
        const int leftTexel =
            texel(shown.x - copy.drawn.x, copy.source.x, copy.source.w, copy.drawn.w);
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
                    return false;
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
        return true;
    }

    // The texels `part` of the copy's source, all of the colour of its first, filled with it as
    // nearest sampling draws them; an opaque colour replaces the picture's.
    void Fill(const Copy& copy, SDL_Rect part) {
        const SDL_Rect target = copy.Target(part);
        const SDL_Rect picture{0, 0, static_cast<int>(m_view.width),
                               static_cast<int>(m_view.height)};
        SDL_Rect shown;
        if (part.w <= 0 || part.h <= 0 || !SDL_IntersectRect(&target, &picture, &shown)) {
            return;
        }
        const std::uint8_t* texel =
            &copy.pixels.Pixels[(static_cast<std::size_t>(part.y) * copy.pixels.Width +
                                 static_cast<std::size_t>(part.x)) *
                                4];
        const engine::Color& tint = copy.tint;
        const Uint8 alpha = Channel(texel[3] / 255.0f * tint.a);
        SDL_SetRenderDrawColor(m_renderer, Channel(texel[0] / 255.0f * tint.r),
                               Channel(texel[1] / 255.0f * tint.g),
                               Channel(texel[2] / 255.0f * tint.b), alpha);
        if (alpha == 255) {
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        }
        SDL_RenderFillRect(m_renderer, &shown);
        if (alpha == 255) {
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        }
    }

    // Each row's extent and longest run of equal texels, found once per revision of the
    // texture; none when the runs are less than half of what shows, as in a glow, where filling
    // them would save less than drawing the rest in bands costs.
    const std::vector<RowRun>& Runs(const engine::Texture& texture) {
        Picture& picture = Kept(texture);
        std::vector<RowRun>& runs = picture.runs;
        if (picture.runsFound) {
            return runs;
        }
        picture.runsFound = true;
        runs.resize(static_cast<std::size_t>(texture.Height));
        std::int64_t shown = 0;
        std::int64_t filled = 0;
        for (int y = 0; y < texture.Height; ++y) {
            const std::uint8_t* row =
                &texture.Pixels[static_cast<std::size_t>(y) * texture.Width * 4];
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

    SDL_Texture* Texture(const engine::Texture& texture) { return Kept(texture).texture; }

    // The texture's picture, made once per revision of it, however many sprites show it.
    Picture& Kept(const engine::Texture& texture) {
        auto [found, added] =
            m_kept.pictures.try_emplace(texture.Revision(), Picture{nullptr, false, {}, true});
        Picture& picture = found->second;
        picture.used = true;
        if (!added) {
            return picture;
        }
        if (texture.Format() == engine::TextureFormat::RGBA32 && !texture.Pixels.empty()) {
            SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint8_t*>(texture.Pixels.data()), texture.Width, texture.Height, 32,
                texture.Width * 4, SDL_PIXELFORMAT_RGBA32);
            picture.texture = pixels ? SDL_CreateTextureFromSurface(m_renderer, pixels) : nullptr;
            SDL_FreeSurface(pixels);
        }
        if (picture.texture) {
            SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
            // Texels as blocks whatever the scale-quality hint says, which also keeps SDL from
            // making a temporary picture for each scaled copy.
            SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeNearest);
        }
        return picture;
    }

    static std::uint32_t Packed(const engine::Color& colour) {
        return static_cast<std::uint32_t>(Channel(colour.r)) << 24 |
               static_cast<std::uint32_t>(Channel(colour.g)) << 16 |
               static_cast<std::uint32_t>(Channel(colour.b)) << 8 | Channel(colour.a);
    }

    // The text's lines centred on `centre`, rendered the first time they are drawn: in their
    // colour and in the picture's format, so that the copy is a plain blend.
    void DrawLines(TTF_Font* font, TextKey key, SDL_FPoint centre) {
        auto found = m_kept.texts.find(key);
        if (found == m_kept.texts.end()) {
            const SDL_Color colour{
                static_cast<Uint8>(key.colour >> 24), static_cast<Uint8>(key.colour >> 16),
                static_cast<Uint8>(key.colour >> 8), static_cast<Uint8>(key.colour)};
            TTF_SetFontOutline(font, key.outline);
            SDL_Surface* rendered =
                TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), colour, 0);
            TTF_SetFontOutline(font, 0);
            SDL_Surface* lines =
                rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            SDL_Texture* drawn = lines ? SDL_CreateTextureFromSurface(m_renderer, lines) : nullptr;
            if (drawn) {
                SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_BLEND);
            }
            found = m_kept.texts
                        .emplace(std::move(key), RenderedText{drawn, lines ? lines->w : 0,
                                                              lines ? lines->h : 0, false})
                        .first;
            SDL_FreeSurface(lines);
            SDL_FreeSurface(rendered);
        }
        RenderedText& text = found->second;
        text.used = true;
        if (text.texture) {
            const SDL_FRect target{centre.x - static_cast<float>(text.width) / 2,
                                   centre.y - static_cast<float>(text.height) / 2,
                                   static_cast<float>(text.width), static_cast<float>(text.height)};
            SDL_RenderCopyF(m_renderer, text.texture, nullptr, &target);
        }
    }

    SDL_Renderer* m_renderer;
    View m_view;
    const WorldPainter::FontSource& m_font;
    WorldPainter::Kept& m_kept;
    SDL_Texture* m_scratch = nullptr;
    std::vector<std::uint32_t> m_columns, m_tinted;
};

} // namespace

WorldPainter::WorldPainter(FontSource font)
    : m_font(std::move(font)), m_kept(std::make_unique<Kept>()) {}

WorldPainter::~WorldPainter() {
    Release();
}

void WorldPainter::Release() {
    m_kept->Sweep(true);
}

void WorldPainter::Paint(SDL_Renderer* renderer) {
    const engine::Camera* camera = engine::Camera::Showing();
    int width = 0;
    int height = 0;
    if (!camera || camera->OrthographicSize <= 0 ||
        SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || height <= 0) {
        Release();
        return;
    }
    std::vector<Drawable> drawables;
    for (const engine::Scene& scene : engine::SceneManager::GetScenes()) {
        if (scene.IsLoaded()) {
            for (const engine::GameObject* root : scene.GetRootGameObjects()) {
                Collect(*root, drawables);
            }
        }
    }
    std::stable_sort(drawables.begin(), drawables.end(), [](const Drawable& a, const Drawable& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    const engine::Vector3 eye = camera->GetTransform()->Position();
    const View view{eye.x, eye.y, static_cast<float>(height) / (2 * camera->OrthographicSize),
                    static_cast<float>(width), static_cast<float>(height)};
    {
        Frame frame(renderer, view, m_font, *m_kept);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (const Drawable& drawable : drawables) {
            if (drawable.sprite) {
                frame.Draw(*drawable.sprite);
            } else {
                frame.Draw(*drawable.text);
            }
        }
    }
    m_kept->Sweep(false);
}

} // namespace render
