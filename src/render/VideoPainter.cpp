/*
 * Works out which texels of the sheet a video frame covers and where they land on the screen, then
 * hands both to the scaled copy; the frame must have a texture.
 */
#include "render/VideoPainter.hpp"

#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"
#include "engine/VideoPlayer.hpp"
#include "render/ScaledCopy.hpp"

#include <algorithm>
#include <cmath>

namespace render {

void VideoPainter::Draw(const engine::VideoPlayer& player, const engine::Sprite& frame) {
    const engine::Texture& sheet = *frame.GetTexture();
    const engine::Rect part = frame.GetRect();
    // The texture's rows run top to bottom, a sprite's rectangle from its bottom.
    const int x = static_cast<int>(std::lround(part.x));
    // With a sheet 100 high, a part at y 10 and 30 high starts at row 60 from the top.
    const int y = static_cast<int>(std::lround(sheet.Height - part.y - part.height));
    const int w = static_cast<int>(std::lround(part.width));
    const int h = static_cast<int>(std::lround(part.height));
    // An empty part, or one reaching outside the sheet, draws nothing.
    if (w < 1 || h < 1 || x < 0 || y < 0 || x + w > sheet.Width || y + h > sheet.Height) {
        return;
    }
    const float across = static_cast<float>(m_width) / static_cast<float>(w);
    const float down = static_cast<float>(m_height) / static_cast<float>(h);
    const float scale = player.AspectRatio == engine::VideoAspectRatio::FitInside
                            ? std::min(across, down)
                            : std::max(across, down);
    // A 1000 x 1000 frame on 1920 x 1080 has ratios 1.92 and 1.08. Fitted inside, it is 1080 wide
    // with 420 free on either side; otherwise it is 1920 high and starts at y -420, cropped above
    // and below.
    const SDL_FRect target{(static_cast<float>(m_width) - w * scale) / 2,
                           (static_cast<float>(m_height) - h * scale) / 2, w * scale, h * scale};
    m_copies.DrawSmoothly(m_cache, sheet, {x, y, w, h}, target,
                          {1, 1, 1, player.TargetCameraAlpha});
}

} // namespace render
