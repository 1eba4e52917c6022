#include "render/Renderer.hpp"

#include "engine/AtomicFile.hpp"
#include "engine/Button.hpp"
#include "engine/FontMeasure.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "engine/TextMetrics.hpp"
#include "render/Clip.hpp"
#include "render/PngFile.hpp"
#include "render/VideoPainter.hpp"
#include "render/WorldPainter.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace render {
namespace {

// The palette: a deep blue night behind everything, dark blue panels, warm orange buttons,
// white lettering.
constexpr SDL_Color BACKGROUND{18, 32, 74, 255};
constexpr SDL_Color PANEL{32, 56, 120, 255};
constexpr SDL_Color BUTTON{246, 140, 30, 255};
constexpr SDL_Color LETTERING{255, 255, 255, 255};

constexpr float CORNER_DP = 10;

bool Shows(const engine::Component* component) {
    return component && component->IsActiveAndEnabled();
}

std::uint8_t Channel(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

} // namespace

// Serves `TextMetrics` with the fonts it draws in, so that texts are laid out as drawn.
struct Renderer::State : engine::FontMeasure {
    std::filesystem::path fonts[2]; // regular, bold
    mutable bool fontsUsable = true;
    mutable std::map<std::pair<bool, int>, TTF_Font*> opened;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    float dp = 1;
    WorldPainter world{[this](int size) { return Font(true, size); }};

    ~State() override {
        Release();
        for (auto& [key, font] : opened) {
            TTF_CloseFont(font);
        }
        TTF_Quit();
    }

    void Release() {
        world.Release();
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface) {
            SDL_FreeSurface(surface);
        }
        renderer = nullptr;
        surface = nullptr;
    }

    // A picture the screen's size, made anew when the screen changed.
    bool Prepare() {
        const int width = std::max(1, engine::Screen::Width());
        const int height = std::max(1, engine::Screen::Height());
        if (!surface || surface->w != width || surface->h != height) {
            Release();
            surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
            renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
            if (!renderer) {
                engine::Log::Error(std::string("render: cannot make a picture: ") + SDL_GetError());
                Release();
                return false;
            }
        }
        dp = engine::Screen::Dpi() / 160;
        return true;
    }

    // From the engine's bottom-left rectangles to the picture's top-left ones.
    SDL_FRect Flip(const engine::Rect& rect) const {
        return {rect.x, static_cast<float>(surface->h) - rect.y - rect.height, rect.width,
                rect.height};
    }

    void FillRounded(const engine::Rect& rect, SDL_Color colour, float alpha) {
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
        const bool wholeScreen = area.x <= 0 && area.y <= 0 && area.x + area.w >= surface->w &&
                                 area.y + area.h >= surface->h;
        const float radius = wholeScreen ? 0 : std::min({CORNER_DP * dp, area.w / 2, area.h / 2});
        const int top = static_cast<int>(std::lround(area.y));
        const int bottom = static_cast<int>(std::lround(area.y + area.h));
        for (int row = top; row < bottom; ++row) {
            // How far in the corner's arc lies on this row.
            const float y = static_cast<float>(row) + 0.5f;
            const float fromEdge = std::min(y - area.y, area.y + area.h - y);
            float inset = 0;
            if (fromEdge < radius) {
                const float d = radius - fromEdge;
                inset = radius - std::sqrt(std::max(0.0f, radius * radius - d * d));
            }
            SDL_RenderDrawLineF(renderer, area.x + inset, static_cast<float>(row),
                                area.x + area.w - inset - 1, static_cast<float>(row));
        }
    }

    void DrawSprite(const engine::Rect& rect, const engine::Sprite& sprite,
                    const engine::Color& tint, float alpha) {
        const engine::Texture& texture = *sprite.GetTexture();
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(texture.Pixels.data()), texture.Width, texture.Height, 32,
            texture.Width * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Texture* drawn = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
        const engine::Rect part = sprite.GetRect();
        SDL_Rect source{static_cast<int>(part.x),
                        static_cast<int>(texture.Height - part.y - part.height),
                        static_cast<int>(part.width), static_cast<int>(part.height)};
        SDL_FRect target = Flip(rect);
        if (drawn && ClipToPicture(source, target, surface->w, surface->h)) {
            SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(drawn, Channel(tint.r), Channel(tint.g), Channel(tint.b));
            SDL_SetTextureAlphaMod(drawn, Channel(tint.a * alpha));
            SDL_RenderCopyF(renderer, drawn, &source, &target);
        }
        if (drawn) {
            SDL_DestroyTexture(drawn);
        }
        SDL_FreeSurface(pixels);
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

    // The lines `TextMetrics` chose, at its size, placed in its area as the alignment says.
    // As the layout measured it, with the fonts that draw.
    void DrawText(const engine::TextMetrics::Measured& measured, const engine::Text& text,
                  float alpha) {
        TTF_Font* font = Font(measured.bold, static_cast<int>(measured.fontPx));
        if (!font || measured.lines.empty()) {
            return;
        }
        const int column = static_cast<int>(text.Alignment) % 3; // left, centre, right
        const int row = static_cast<int>(text.Alignment) / 3;    // top, middle, bottom
        const SDL_FRect area = Flip(measured.area);
        const float lineHeight = measured.size.y / static_cast<float>(measured.lines.size());
        float top = area.y + (area.h - measured.size.y) * static_cast<float>(row) / 2;
        for (const std::string& line : measured.lines) {
            // An empty line (between two line breaks) has nothing to draw.
            SDL_Surface* letters =
                line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), LETTERING);
            SDL_Texture* drawn =
                letters ? SDL_CreateTextureFromSurface(renderer, letters) : nullptr;
            if (drawn) {
                const auto width = static_cast<float>(letters->w);
                const SDL_FRect target{area.x + (area.w - width) * static_cast<float>(column) / 2,
                                       top, width, static_cast<float>(letters->h)};
                SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_BLEND);
                SDL_SetTextureAlphaMod(drawn, Channel(alpha));
                SDL_RenderCopyF(renderer, drawn, nullptr, &target);
                SDL_DestroyTexture(drawn);
            }
            if (letters) {
                SDL_FreeSurface(letters);
            }
            top += lineHeight;
        }
    }

    void DrawImage(const engine::GameObject& object, const engine::Image& image,
                   const engine::Rect& rect, float alpha) {
        const auto& sprite = image.sprite;
        if (sprite && sprite->GetTexture() &&
            sprite->GetTexture()->Format() == engine::TextureFormat::RGBA32 &&
            !sprite->GetTexture()->Pixels.empty()) {
            DrawSprite(rect, *sprite, image.Color, alpha);
            return;
        }
        // A plain image left white takes the palette's colour; a coloured one keeps its own.
        SDL_Color colour = Shows(object.GetComponent<engine::Button>()) ? BUTTON : PANEL;
        if (image.Color != engine::Color{}) {
            colour = {Channel(image.Color.r), Channel(image.Color.g), Channel(image.Color.b),
                      Channel(image.Color.a)};
        }
        FillRounded(rect, colour, alpha);
    }

    // One laid-out object: its image (or a button's panel), then its text over it.
    void DrawItem(const engine::InterfaceLayout::Item& item) {
        const engine::GameObject& object = *item.object;
        const auto* image = object.GetComponent<engine::Image>();
        const auto* button = object.GetComponent<engine::Button>();
        if (Shows(image)) {
            DrawImage(object, *image, item.screen, item.alpha);
        } else if (Shows(button)) {
            FillRounded(item.screen, BUTTON, item.alpha);
        }
        if (Shows(item.text)) {
            DrawText(item.measured, *item.text, item.alpha);
        }
    }

    // A root canvas's objects in drawing order; nothing below a hidden object.
    void DrawCanvas(const std::vector<engine::InterfaceLayout::Item>& items,
                    const engine::InterfaceLayout::RootCanvas& root) {
        for (std::uint32_t i = root.begin; i < root.end; ++i) {
            if (!items[i].shown) {
                i = items[i].end - 1;
                continue;
            }
            DrawItem(items[i]);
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
    if (!state.Prepare()) {
        return;
    }
    SDL_SetRenderDrawBlendMode(state.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(state.renderer, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, 255);
    SDL_RenderClear(state.renderer);
    state.world.Paint(state.renderer);

    engine::InterfaceLayout& layout = engine::InterfaceLayout::Current();
    const auto& items = layout.Items();
    std::vector<engine::InterfaceLayout::RootCanvas> canvases = layout.Canvases();
    // A video covers its own scene's canvases and the earlier scenes', not the later ones'.
    std::vector<engine::Scene> scenes = engine::SceneManager::GetScenes();
    scenes.push_back(engine::SceneManager::GetPersistentScene());
    const VideoPainter videos(scenes);
    const auto overVideos =
        std::stable_partition(canvases.begin(), canvases.end(),
                              [&videos](const engine::InterfaceLayout::RootCanvas& root) {
                                  return videos.Covers(root.sceneIndex);
                              });
    for (auto root = canvases.begin(); root != overVideos; ++root) {
        state.DrawCanvas(items, *root);
    }
    videos.Draw(state.renderer, state.surface->w, state.surface->h);
    for (auto root = overVideos; root != canvases.end(); ++root) {
        state.DrawCanvas(items, *root);
    }
    SDL_RenderPresent(state.renderer);
}

int Renderer::Width() const {
    return m_state->surface ? m_state->surface->w : 0;
}

int Renderer::Height() const {
    return m_state->surface ? m_state->surface->h : 0;
}

Renderer::Pixel Renderer::PixelAt(int x, int y) const {
    const SDL_Surface* surface = m_state->surface;
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return {0, 0, 0, 0};
    }
    const auto* row =
        static_cast<const std::uint8_t*>(surface->pixels) + (surface->h - 1 - y) * surface->pitch;
    const std::uint8_t* at = row + x * 4;
    return {at[0], at[1], at[2], at[3]};
}

const std::uint8_t* Renderer::Pixels() const {
    return m_state->surface ? static_cast<const std::uint8_t*>(m_state->surface->pixels) : nullptr;
}

int Renderer::Pitch() const {
    return m_state->surface ? m_state->surface->pitch : 0;
}

engine::Status Renderer::WritePng(const std::filesystem::path& file) const {
    const SDL_Surface* surface = m_state->surface;
    if (!surface) {
        return engine::Failure{"cannot write " + file.string() + ": nothing was drawn"};
    }
    auto aside = engine::AtomicFile::Create(file);
    if (!aside) {
        return engine::Failure{aside.Error()};
    }
    if (auto written =
            PngFile::Write(aside->Descriptor(), static_cast<const std::uint8_t*>(surface->pixels),
                           surface->w, surface->h, surface->pitch);
        !written) {
        return engine::Failure{"cannot write " + file.string() + ": " + written.Error()};
    }
    return aside->Commit();
}

} // namespace render
