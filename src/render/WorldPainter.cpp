#include "render/WorldPainter.hpp"

#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Transform.hpp"
#include "render/Clip.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace render {
namespace {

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

class Frame {
public:
    Frame(SDL_Renderer* renderer, const View& view, const WorldPainter::FontSource& font)
        : m_renderer(renderer), m_view(view), m_font(font) {}
    ~Frame() {
        for (auto& [texture, drawn] : m_textures) {
            SDL_DestroyTexture(drawn);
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
        SDL_RenderCopyF(m_renderer, texture, &source, &target);
    }

    void Draw(const engine::TextMesh& drawable) {
        const engine::Transform& transform = *drawable.GetTransform();
        const float size = drawable.CharacterSize * transform.LossyScale().y * m_view.pixelsPerUnit;
        TTF_Font* font =
            !drawable.text.empty() && size >= SMALLEST_TEXT_PX
                ? m_font(static_cast<int>(std::lround(std::min(size, LARGEST_TEXT_PX))))
                : nullptr;
        if (!font) {
            return;
        }
        const engine::Vector3 position = transform.Position();
        const SDL_FPoint centre = m_view.ToPixels(position.x, position.y);
        const int outline =
            static_cast<int>(std::lround(drawable.OutlineWidth * m_view.pixelsPerUnit));
        if (outline > 0) {
            TTF_SetFontOutline(font, outline);
            DrawLines(font, drawable.text, drawable.OutlineColor, centre);
            TTF_SetFontOutline(font, 0);
        }
        DrawLines(font, drawable.text, drawable.Color, centre);
    }

private:
    // Made once a frame per picture, however many sprites show it.
    SDL_Texture* Texture(const engine::Texture& texture) {
        if (const auto found = m_textures.find(&texture); found != m_textures.end()) {
            return found->second;
        }
        SDL_Texture* drawn = nullptr;
        if (texture.Format() == engine::TextureFormat::RGBA32 && !texture.Pixels.empty()) {
            SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint8_t*>(texture.Pixels.data()), texture.Width, texture.Height, 32,
                texture.Width * 4, SDL_PIXELFORMAT_RGBA32);
            drawn = pixels ? SDL_CreateTextureFromSurface(m_renderer, pixels) : nullptr;
            SDL_FreeSurface(pixels);
        }
        if (drawn) {
            SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_BLEND);
        }
        m_textures[&texture] = drawn;
        return drawn;
    }

    void DrawLines(TTF_Font* font, const std::string& text, const engine::Color& colour,
                   SDL_FPoint centre) {
        SDL_Surface* lines =
            TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
        SDL_Texture* drawn = lines ? SDL_CreateTextureFromSurface(m_renderer, lines) : nullptr;
        if (drawn) {
            const SDL_FRect target{centre.x - static_cast<float>(lines->w) / 2,
                                   centre.y - static_cast<float>(lines->h) / 2,
                                   static_cast<float>(lines->w), static_cast<float>(lines->h)};
            SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(drawn, Channel(colour.r), Channel(colour.g), Channel(colour.b));
            SDL_SetTextureAlphaMod(drawn, Channel(colour.a));
            SDL_RenderCopyF(m_renderer, drawn, nullptr, &target);
            SDL_DestroyTexture(drawn);
        }
        SDL_FreeSurface(lines);
    }

    SDL_Renderer* m_renderer;
    View m_view;
    const WorldPainter::FontSource& m_font;
    std::map<const engine::Texture*, SDL_Texture*> m_textures;
};

} // namespace

void WorldPainter::Paint(SDL_Renderer* renderer) const {
    const engine::Camera* camera = engine::Camera::Showing();
    int width = 0;
    int height = 0;
    if (!camera || camera->OrthographicSize <= 0 ||
        SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || height <= 0) {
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
    Frame frame(renderer, view, m_font);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (const Drawable& drawable : drawables) {
        if (drawable.sprite) {
            frame.Draw(*drawable.sprite);
        } else {
            frame.Draw(*drawable.text);
        }
    }
}

} // namespace render
