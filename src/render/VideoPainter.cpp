#include "render/VideoPainter.hpp"

#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"
#include "engine/VideoPlayer.hpp"
#include "render/Palette.hpp"
#include "render/PictureCut.hpp"
#include "render/TextureCache.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace render {

void VideoPainter::Draw(const engine::VideoPlayer& player, const engine::Sprite& frame) {
    const engine::Texture& sheet = *frame.GetTexture();
    const engine::Rect part = frame.GetRect();
    // The texture's rows run top to bottom, a sprite's rectangle from its bottom.
    const int x = static_cast<int>(std::lround(part.x));
    const int y = static_cast<int>(std::lround(sheet.Height - part.y - part.height));
    const int w = static_cast<int>(std::lround(part.width));
    const int h = static_cast<int>(std::lround(part.height));
    if (w < 1 || h < 1 || x < 0 || y < 0 || x + w > sheet.Width || y + h > sheet.Height) {
        return;
    }
    SDL_Texture* picture = m_cache.Picture(sheet);
    if (!picture) {
        return;
    }
    const float across = static_cast<float>(m_width) / static_cast<float>(w);
    const float down = static_cast<float>(m_height) / static_cast<float>(h);
    const float scale = player.AspectRatio == engine::VideoAspectRatio::FitInside
                            ? std::min(across, down)
                            : std::max(across, down);
    SDL_FRect target{(static_cast<float>(m_width) - w * scale) / 2,
                     (static_cast<float>(m_height) - h * scale) / 2, w * scale, h * scale};
    SDL_Rect source{x, y, w, h};
    CutToPicture(source, target, m_width, m_height);
    const std::uint8_t alpha = Channel(player.TargetCameraAlpha);
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
    // An opaque picture at full opacity covers what lies under it; copied without blending, SDL
    // scales it straight onto the picture instead of through a temporary picture the screen's
    // size.
    const bool covers = alpha == 255 && m_cache.Opaque(sheet);
    SDL_SetTextureBlendMode(picture, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture, alpha);
    SDL_RenderCopyF(m_renderer, picture, &source, &target);
}

} // namespace render
