#include "render/Renderer.hpp"

#include "engine/AtomicFile.hpp"
#include "engine/FontMeasure.hpp"
#include "engine/Log.hpp"
#include "engine/Overloaded.hpp"
#include "engine/Screen.hpp"
#include "engine/Sprite.hpp"
#include "engine/TextMetrics.hpp"
#include "render/DrawList.hpp"
#include "render/Palette.hpp"
#include "render/PictureCut.hpp"
#include "render/PngFile.hpp"
#include "render/ScaledCopy.hpp"
#include "render/TextureCache.hpp"
#include "render/VideoPainter.hpp"
#include "render/WorldLayer.hpp"
#include "render/WorldPainter.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace render {
namespace {

constexpr float CORNER_DP = 10;

// `DrawPng` paints this many rows at a time: half a megabyte of a phone's picture, and about
// twenty bands of it, each of which walks the whole draw list again.
constexpr int BAND_ROWS = 128;

} // namespace

// Serves `TextMetrics` with the fonts it draws in, so that texts are laid out as drawn.
struct Renderer::State : engine::FontMeasure {
    std::filesystem::path fonts[2]; // regular, bold
    mutable bool fontsUsable = true;
    mutable std::map<std::pair<bool, int>, TTF_Font*> opened;
    // The picture of the screen's size, on pages of its own so that the rows a `DrawPng` has
    // written can be handed back, and its software renderer; `whole` while it holds the last
    // `Draw`.
    std::uint8_t* pixels = nullptr;
    std::size_t mapped = 0;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* software = nullptr;
    bool whole = false;
    // What the draw paints onto: its renderer, the output's pixels and the screen's scale on it.
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;
    // The rows being painted: all of them but in a `DrawPng`.
    int firstRow = 0, endRow = 0;
    float scale = 1;
    float screenHeight = 0;
    float dp = 1;
    TextureCache cache;
    WorldLayer world;
    const WorldPainter::FontSource boldFont = [this](int size) { return Font(true, size); };

    ~State() override {
        Release();
        for (auto& [key, font] : opened) {
            TTF_CloseFont(font);
        }
        TTF_Quit();
    }

    // Lets go of the picture of the screen's size, and of the cache and the world's layer when
    // they live on it.
    void Release() {
        if (renderer == software) {
            world.Clear();
            cache.Clear();
            renderer = nullptr;
        }
        if (software) {
            SDL_DestroyRenderer(software);
        }
        if (surface) {
            SDL_FreeSurface(surface);
        }
        if (pixels) {
            ::munmap(pixels, mapped);
        }
        software = nullptr;
        surface = nullptr;
        pixels = nullptr;
        whole = false;
    }

    // Hands the pages wholly within rows `first` to `end` (exclusive) of the picture back to the
    // system, which gives them back zeroed if they are painted again.
    void Forget(int first, int end) const {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto from = reinterpret_cast<std::uintptr_t>(pixels + first * surface->pitch);
        const auto to = reinterpret_cast<std::uintptr_t>(pixels + end * surface->pitch);
        const std::uintptr_t begin = (from + page - 1) / page * page;
        const std::uintptr_t finish = to / page * page;
        if (finish > begin) {
            ::madvise(reinterpret_cast<void*>(begin), finish - begin, MADV_DONTNEED);
        }
    }

    // A picture the screen's size, made anew when the screen changed.
    bool Prepare() {
        const int screenWidth = std::max(1, engine::Screen::Width());
        const int screenHeight = std::max(1, engine::Screen::Height());
        if (!surface || surface->w != screenWidth || surface->h != screenHeight) {
            Release();
            const int pitch = screenWidth * 4;
            mapped = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(screenHeight);
            void* map =
                ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            pixels = map == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(map);
            surface = pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, screenWidth, screenHeight,
                                                                  32, pitch, SDL_PIXELFORMAT_RGBA32)
                             : nullptr;
            software = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
            if (!software) {
                engine::Log::Error(std::string("render: cannot make a picture: ") + SDL_GetError());
                Release();
                return false;
            }
        }
        return Aim(software, 1);
    }

    // Paints onto the whole output of `output` from now on, the screen at `by` of its pixels to
    // one of the screen's.
    bool Aim(SDL_Renderer* output, float by) {
        if (SDL_GetRendererOutputSize(output, &width, &height) != 0) {
            engine::Log::Error(std::string("render: cannot draw: ") + SDL_GetError());
            return false;
        }
        renderer = output;
        scale = by;
        firstRow = 0;
        endRow = height;
        cache.Use(renderer);
        screenHeight = static_cast<float>(std::max(1, engine::Screen::Height()));
        dp = engine::Screen::Dpi() / 160;
        return true;
    }

    // From the engine's bottom-left rectangles on the screen to the output's top-left ones.
    SDL_FRect Flip(const engine::Rect& rect) const {
        return {rect.x * scale, (screenHeight - rect.y - rect.height) * scale, rect.width * scale,
                rect.height * scale};
    }

    void FillRounded(const engine::Rect& rect, Rgba colour, float alpha) {
        const SDL_FRect area = Flip(rect);
        if (area.w <= 0 || area.h <= 0) {
            return;
        }
        const std::uint8_t opacity = Channel(colour.a / 255.0f * alpha);
        // Blending an opaque colour gives the same pixels at several times the cost.
        SDL_SetRenderDrawBlendMode(renderer,
                                   opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, opacity);
        // Backdrops that cover the screen keep square corners.
        const bool wholeScreen = area.x <= 0 && area.y <= 0 &&
                                 area.x + area.w >= static_cast<float>(width) &&
                                 area.y + area.h >= static_cast<float>(height);
        const float radius =
            wholeScreen ? 0 : std::min({CORNER_DP * dp * scale, area.w / 2, area.h / 2});
        // How far in the corner's arc lies at this height.
        const auto inset = [&](float y) {
            const float fromEdge = std::min(y - area.y, area.y + area.h - y);
            if (fromEdge >= radius) {
                return 0.0f;
            }
            const float d = radius - fromEdge;
            return radius - std::sqrt(std::max(0.0f, radius * radius - d * d));
        };
        if (scale != 1) {
            FillSmoothly(area, colour, opacity, inset);
            return;
        }
        const int top = std::max(firstRow, static_cast<int>(std::lround(area.y)));
        const int bottom = std::min(endRow, static_cast<int>(std::lround(area.y + area.h)));
        for (int row = top; row < bottom; ++row) {
            const float in = inset(static_cast<float>(row) + 0.5f);
            SDL_RenderDrawLineF(renderer, area.x + in, static_cast<float>(row),
                                area.x + area.w - in - 1, static_cast<float>(row));
        }
    }

    // Scaled, the edges seldom fall on whole pixels: each pixel an edge crosses is blended by how
    // much of it the area covers, as the picture of the screen scaled down has it.
    template <class Inset>
    void FillSmoothly(const SDL_FRect& area, Rgba colour, std::uint8_t opacity,
                      const Inset& inset) {
        const auto cover = [&](float coverage) {
            const auto covered = static_cast<std::uint8_t>(std::lround(opacity * coverage));
            SDL_SetRenderDrawBlendMode(renderer,
                                       covered == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, covered);
        };
        const int top = std::max(firstRow, static_cast<int>(std::floor(area.y)));
        const int bottom = std::min(endRow, static_cast<int>(std::ceil(area.y + area.h)));
        for (int row = top; row < bottom; ++row) {
            const auto y = static_cast<float>(row);
            const float down = std::min(y + 1, area.y + area.h) - std::max(y, area.y);
            const float in = inset(std::clamp(y + 0.5f, area.y, area.y + area.h));
            const float left = area.x + in;
            const float right = area.x + area.w - in;
            const float firstWhole = std::ceil(left);
            const float lastWhole = std::floor(right);
            if (lastWhole < firstWhole) {
                // Narrower than a pixel: one pixel, blended by what it covers.
                cover(down * (right - left));
                SDL_RenderDrawPointF(renderer, std::floor(left), y);
                continue;
            }
            cover(down);
            if (lastWhole > firstWhole) {
                SDL_RenderDrawLineF(renderer, firstWhole, y, lastWhole - 1, y);
            }
            if (firstWhole > left) {
                cover(down * (firstWhole - left));
                SDL_RenderDrawPointF(renderer, firstWhole - 1, y);
            }
            if (right > lastWhole) {
                cover(down * (right - lastWhole));
                SDL_RenderDrawPointF(renderer, lastWhole, y);
            }
        }
    }

    // A stretched picture (a sky, a glow, a logo) goes through `copies`: SDL's software renderer
    // blends a scaled copy texel by texel, and a full-screen one costs several milliseconds.
    void DrawPicture(const DrawList::Picture& picture, ScaledCopy& copies) {
        const engine::Texture& texture = *picture.sprite->GetTexture();
        const engine::Rect part = picture.sprite->GetRect();
        SDL_Rect source{static_cast<int>(part.x),
                        static_cast<int>(texture.Height - part.y - part.height),
                        static_cast<int>(part.width), static_cast<int>(part.height)};
        SDL_FRect target = Flip(picture.screen);
        const engine::Color& tint = picture.tint;
        if (std::lround(target.w) != source.w || std::lround(target.h) != source.h) {
            copies.Draw(cache, texture, source, target,
                        {tint.r, tint.g, tint.b, tint.a * picture.alpha});
            return;
        }
        SDL_Texture* drawn = cache.Picture(texture);
        if (drawn && CutToPicture(source, target, width, height)) {
            SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(drawn, cache.MadeScaleMode(texture));
            SDL_SetTextureColorMod(drawn, Channel(tint.r), Channel(tint.g), Channel(tint.b));
            SDL_SetTextureAlphaMod(drawn, Channel(tint.a * picture.alpha));
            SDL_RenderCopyF(renderer, drawn, &source, &target);
        }
    }

    TTF_Font* Font(bool bold, int size) const {
        if (!fontsUsable) {
            return nullptr;
        }
        const auto key = std::pair{bold, size};
        if (const auto found = opened.find(key); found != opened.end()) {
            return found->second;
        }
        TTF_Font* font = TTF_OpenFont(fonts[bold ? 1 : 0].c_str(), size);
        if (!font) {
            engine::Log::Error("render: cannot open the font " + fonts[bold ? 1 : 0].string() +
                               ": " + TTF_GetError() + "; the pictures have no text");
            fontsUsable = false;
            return nullptr;
        }
        opened[key] = font;
        return font;
    }

    // Without a usable font, the estimate.
    float LineWidth(std::string_view line, float fontPx, bool bold) const override {
        int width = 0;
        TTF_Font* font = Font(bold, static_cast<int>(std::lround(fontPx)));
        if (!font || TTF_SizeUTF8(font, std::string(line).c_str(), &width, nullptr) != 0) {
            return FontMeasure::LineWidth(line, fontPx, bold);
        }
        return static_cast<float>(width);
    }

    float LineHeight(float fontPx, bool bold) const override {
        TTF_Font* font = Font(bold, static_cast<int>(std::lround(fontPx)));
        return font ? static_cast<float>(TTF_FontLineSkip(font))
                    : FontMeasure::LineHeight(fontPx, bold);
    }

    // The lines `TextMetrics` chose, at its size times the scale, placed in its area as the
    // alignment says. As the layout measured it, with the fonts that draw.
    void DrawLettering(const DrawList::Lettering& lettering) {
        const engine::TextMetrics::Measured& measured = *lettering.measured;
        const int fontPx = std::max(1, static_cast<int>(measured.fontPx * scale));
        TTF_Font* font = Font(measured.bold, fontPx);
        if (!font || measured.lines.empty()) {
            return;
        }
        const int column = static_cast<int>(lettering.alignment) % 3; // left, centre, right
        const int row = static_cast<int>(lettering.alignment) / 3;    // top, middle, bottom
        const SDL_FRect area = Flip(measured.area);
        const float textHeight = measured.size.y * scale;
        const float lineHeight = textHeight / static_cast<float>(measured.lines.size());
        float top = area.y + (area.h - textHeight) * static_cast<float>(row) / 2;
        for (const std::string& line : measured.lines) {
            // An empty line (between two line breaks) has nothing to draw.
            const TextureCache::Lettering drawn =
                line.empty()
                    ? TextureCache::Lettering{}
                    : cache.Text(font, {line, measured.bold, fontPx, 0, Packed(LETTERING)});
            if (drawn.texture) {
                // Scaled, a line spans what it spans on the screen, whatever the hinting at its
                // size made of its letters' advances.
                const float width = scale == 1
                                        ? static_cast<float>(drawn.width)
                                        : LineWidth(line, measured.fontPx, measured.bold) * scale;
                const SDL_FRect target{area.x + (area.w - width) * static_cast<float>(column) / 2,
                                       top, width, static_cast<float>(drawn.height)};
                SDL_SetTextureBlendMode(drawn.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureAlphaMod(drawn.texture, Channel(lettering.alpha));
                SDL_RenderCopyF(renderer, drawn.texture, nullptr, &target);
            }
            top += lineHeight;
        }
    }
};

Renderer::Renderer(std::filesystem::path font, std::filesystem::path boldFont)
    : m_state(std::make_unique<State>()) {
    m_state->fonts[0] = std::move(font);
    m_state->fonts[1] = std::move(boldFont);
    if (TTF_Init() != 0) {
        engine::Log::Error(std::string("render: no text: ") + TTF_GetError());
        m_state->fontsUsable = false;
    }
    engine::TextMetrics::InstallFontMeasure(*m_state);
}

Renderer::~Renderer() {
    engine::TextMetrics::UninstallFontMeasure(*m_state);
}

void Renderer::Draw() {
    State& state = *m_state;
    if (state.Prepare()) {
        Paint(DrawList::Collect(), true);
        state.cache.Sweep();
        SDL_RenderPresent(state.renderer);
        state.whole = true;
    }
}

void Renderer::Draw(SDL_Renderer* output, float scale) {
    State& state = *m_state;
    if (state.Aim(output, scale)) {
        Paint(DrawList::Collect(), true);
        state.cache.Sweep();
        SDL_RenderPresent(state.renderer);
    }
}

engine::Status Renderer::DrawPng(const std::filesystem::path& file) {
    State& state = *m_state;
    if (!state.Prepare()) {
        return engine::Failure{"cannot write " + file.string() + ": cannot make a picture"};
    }
    auto aside = engine::AtomicFile::Create(file);
    if (!aside) {
        return engine::Failure{aside.Error()};
    }
    state.whole = false;
    state.Forget(0, state.height);
    state.firstRow = state.endRow = 0;
    const DrawList list = DrawList::Collect();
    const int height = state.height;
    const auto written = PngFile::Write(aside->Descriptor(), state.width, height, [&](int row) {
        if (row == state.endRow) {
            state.Forget(state.firstRow, state.endRow);
            state.firstRow = row;
            state.endRow = std::min(height, row + BAND_ROWS);
            const SDL_Rect rows{0, row, state.width, state.endRow - row};
            SDL_RenderSetClipRect(state.renderer, &rows);
            // Without the world's kept layer, which would be a second whole picture.
            Paint(list, false);
            SDL_RenderFlush(state.renderer);
        }
        return state.pixels + static_cast<std::ptrdiff_t>(row) * state.surface->pitch;
    });
    SDL_RenderSetClipRect(state.renderer, nullptr);
    state.firstRow = 0;
    state.endRow = height;
    state.Forget(0, height);
    state.cache.Sweep();
    if (!written) {
        return engine::Failure{"cannot write " + file.string() + ": " + written.Error()};
    }
    return aside->Commit();
}

void Renderer::Paint(const DrawList& list, bool keepWorld) {
    State& state = *m_state;
    const int width = state.width;
    const int height = state.height;
    const std::vector<DrawList::Entry>& entries = list.Entries();
    const auto worldEnd = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return !std::holds_alternative<DrawList::WorldSprite>(entry.what) &&
               !std::holds_alternative<DrawList::WorldText>(entry.what);
    });
    const auto paintWorld = [&] {
        // A fill, which keeps to the clip rectangle, where a clear would not.
        SDL_SetRenderDrawBlendMode(state.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(state.renderer, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, 255);
        SDL_RenderFillRect(state.renderer, nullptr);
        if (list.Camera()) {
            WorldPainter world(state.renderer, width, height, *list.Camera(), state.cache,
                               state.boldFont);
            for (auto entry = entries.begin(); entry != worldEnd; ++entry) {
                if (const auto* sprite = std::get_if<DrawList::WorldSprite>(&entry->what)) {
                    world.Draw(*sprite->sprite);
                } else {
                    world.Draw(*std::get<DrawList::WorldText>(entry->what).text);
                }
            }
        }
    };
    if (keepWorld) {
        state.world.Draw(state.renderer, width, height, list,
                         static_cast<std::size_t>(worldEnd - entries.begin()), paintWorld);
    } else {
        paintWorld();
    }
    ScaledCopy copies(state.renderer, width, height);
    VideoPainter videos(copies, width, height, state.cache);
    // The interfaces' and the videos' entries to what draws them.
    const engine::Overloaded paint{
        [&](const DrawList::Panel& panel) {
            state.FillRounded(panel.screen, panel.colour, panel.alpha);
        },
        [&](const DrawList::Picture& picture) { state.DrawPicture(picture, copies); },
        [&](const DrawList::Lettering& lettering) { state.DrawLettering(lettering); },
        [&](const DrawList::VideoFrame& video) { videos.Draw(*video.player, *video.frame); },
        [](const auto&) {},
    };
    for (auto entry = worldEnd; entry != entries.end(); ++entry) {
        std::visit(paint, entry->what);
    }
}

int Renderer::Width() const {
    return m_state->whole ? m_state->surface->w : 0;
}

int Renderer::Height() const {
    return m_state->whole ? m_state->surface->h : 0;
}

Renderer::Pixel Renderer::PixelAt(int x, int y) const {
    const SDL_Surface* surface = m_state->surface;
    if (!m_state->whole || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return {0, 0, 0, 0};
    }
    const auto* row =
        static_cast<const std::uint8_t*>(surface->pixels) + (surface->h - 1 - y) * surface->pitch;
    const std::uint8_t* at = row + x * 4;
    return {at[0], at[1], at[2], at[3]};
}

const std::uint8_t* Renderer::Pixels() const {
    return m_state->whole ? m_state->pixels : nullptr;
}

int Renderer::Pitch() const {
    return m_state->whole ? m_state->surface->pitch : 0;
}

} // namespace render
