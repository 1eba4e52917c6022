/*
 * Turns world positions and sizes into pixels through one view fixed at construction, and draws
 * each sprite or text there. Sprites become a source and a target rectangle for the scaled copy.
 * Texts pick a font by their size on the screen, are skipped when they lie outside the picture,
 * and are then rendered through the texture cache and copied at their own size. Entries are
 * painted in the order of the calls, later ones over earlier ones.
 */
#include "render/WorldPainter.hpp"

#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Transform.hpp"
#include "render/Palette.hpp"
#include "render/TextureCache.hpp"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

// Fonts smaller than this cannot be read; larger ones are not worth rasterising.
constexpr float SMALLEST_TEXT_PX = 4;
constexpr float LARGEST_TEXT_PX = 1000;

} // namespace

// The font source and the cache are held by reference and must outlive the painter. The scale
// follows from the height alone: 1080 pixels at an orthographic size of 5 show 10 units, 108
// pixels each.
WorldPainter::WorldPainter(SDL_Renderer* renderer, int width, int height,
                           const engine::Camera& camera, TextureCache& cache,
                           const FontSource& font)
    : m_renderer(renderer), m_cache(cache), m_font(font), m_copy(renderer, width, height) {
    const engine::Vector3 eye = camera.GetTransform()->Position();
    m_view = {eye.x, eye.y, static_cast<float>(height) / (2 * camera.OrthographicSize),
              static_cast<float>(width), static_cast<float>(height)};
}

void WorldPainter::Draw(const engine::SpriteRenderer& drawable) {
    const engine::Sprite* sprite = drawable.sprite.get();
    const engine::Texture* texture = sprite ? sprite->GetTexture().get() : nullptr;
    const engine::Transform& transform = *drawable.GetTransform();
    const engine::Vector3 position = transform.Position();
    const engine::Vector3 scale = transform.LossyScale();
    const float perUnit = sprite ? sprite->GetPixelsPerUnit() : 0;
    // A missing sprite leaves `perUnit` at 0 and a null texture, so it stops here, before the
    // sprite is read below.
    if (!texture || perUnit <= 0 || scale.x <= 0 || scale.y <= 0) {
        return;
    }
    const engine::Rect area = sprite->GetRect();
    const float width = area.width / perUnit * scale.x;
    const float height = area.height / perUnit * scale.y;
    const engine::Vector2 pivot = sprite->GetPivot();
    // The pivot is a fraction of the sprite from its bottom left, with y up. A 200 x 100 sprite at
    // 100 pixels per unit is 2 x 1 units; with pivot (0.5, 0.5) at the origin its top left is (-1,
    // 0.5). Under a camera at the origin on a 1920 x 1080 picture with 108 pixels per unit, that
    // is pixel (852, 486).
    const SDL_FPoint topLeft =
        m_view.ToPixels(position.x - pivot.x * width, position.y + (1 - pivot.y) * height);
    const SDL_FRect target{topLeft.x, topLeft.y, width * m_view.pixelsPerUnit,
                           height * m_view.pixelsPerUnit};
    // The sprite's rectangle counts from the texture's bottom, the copy's rows from its top: 100
    // rows at y 0 of a 256 high texture start at row 156.
    const SDL_Rect source{
        static_cast<int>(area.x),
        static_cast<int>(static_cast<float>(texture->Height) - area.y - area.height),
        static_cast<int>(area.width), static_cast<int>(area.height)};
    m_copy.Draw(m_cache, *texture, source, target, drawable.Color);
}

void WorldPainter::Draw(const engine::TextMesh& drawable) {
    const engine::Transform& transform = *drawable.GetTransform();
    const float size = drawable.CharacterSize * transform.LossyScale().y * m_view.pixelsPerUnit;
    // Capped before rounding, so a huge text is rasterised and shown at the largest size and the
    // conversion stays in range.
    const int pixelSize = static_cast<int>(std::lround(std::min(size, LARGEST_TEXT_PX)));
    // No font is asked for when the text is empty or too small; a scale that is zero or negative
    // ends here too.
    TTF_Font* font =
        !drawable.text.empty() && size >= SMALLEST_TEXT_PX ? m_font(pixelSize) : nullptr;
    if (!font) {
        return;
    }
    const engine::Vector3 position = transform.Position();
    const SDL_FPoint centre = m_view.ToPixels(position.x, position.y);
    const int outline = static_cast<int>(std::lround(drawable.OutlineWidth * m_view.pixelsPerUnit));
    if (OffThePicture(font, drawable.text, pixelSize, outline, centre)) {
        return;
    }
    if (outline > 0) {
        // The outlined lettering goes first and the plain one over it. Both are centred on the
        // same point, so the outline shows evenly around the letters.
        DrawLines(font, drawable.text, pixelSize, outline, drawable.OutlineColor, centre);
    }
    DrawLines(font, drawable.text, pixelSize, 0, drawable.Color, centre);
}

bool WorldPainter::OffThePicture(TTF_Font* font, const std::string& text, int pixelSize,
                                 int outline, SDL_FPoint centre) const {
    int widest = 0;
    int lines = 0;
    // `<=` counts the empty line after a final newline, and one line for an empty text. For
    // "ab\ncd" the starts are 0 and 3, then 6 ends the loop with two lines.
    for (std::size_t start = 0; start <= text.size(); ++lines) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        int lineWidth = 0;
        if (TTF_SizeUTF8(font, text.substr(start, end - start).c_str(), &lineWidth, nullptr) != 0) {
            // A text that cannot be measured counts as visible, so it is left to the rendering to
            // try.
            return false;
        }
        widest = std::max(widest, lineWidth);
        start = end + 1;
    }
    // Half the text's size, with the outline and a margin of a letter on every side.
    const float halfWidth = static_cast<float>(widest + 2 * outline + 2 * pixelSize) / 2;
    // The font is measured without an outline, so the outline is added here. Across, a widest line
    // of 200 with outline 3 at size 54 gives (200 + 6 + 108) / 2 = 157.
    const float halfHeight =
        static_cast<float>(lines * TTF_FontLineSkip(font) + 2 * outline + 2 * pixelSize) / 2;
    return centre.x + halfWidth < 0 || centre.x - halfWidth > m_view.width ||
           centre.y + halfHeight < 0 || centre.y - halfHeight > m_view.height;
}

void WorldPainter::DrawLines(TTF_Font* font, const std::string& text, int pixelSize, int outline,
                             const engine::Color& colour, SDL_FPoint centre) {
    // The key must describe the font passed with it: `true` is for the bold face, and `pixelSize`
    // is the size it was asked for.
    const TextureCache::Lettering lettering =
        m_cache.Text(font, {text, true, pixelSize, outline, Packed(ToRgba(colour))});
    if (!lettering.texture) {
        return;
    }
    // These settings stay on the shared texture, so they are set at each draw. The colour's alpha
    // is already in the rendered letters, hence the full 255.
    SDL_SetTextureBlendMode(lettering.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(lettering.texture, 255);
    // The target has the lettering's own size, so the text is not stretched.
    const SDL_FRect target{centre.x - static_cast<float>(lettering.width) / 2,
                           centre.y - static_cast<float>(lettering.height) / 2,
                           static_cast<float>(lettering.width),
                           static_cast<float>(lettering.height)};
    SDL_RenderCopyF(m_renderer, lettering.texture, nullptr, &target);
}

} // namespace render
