#include "render/VideoPainter.hpp"

#include "engine/GameObject.hpp"
#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"
#include "render/Clip.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace render {
namespace {

// Whether every pixel of the `w` x `h` part at (x, y) of an RGBA32 texture is opaque.
bool Opaque(const engine::Texture& texture, int x, int y, int w, int h) {
    for (int row = y; row < y + h; ++row) {
        const std::uint8_t* pixel =
            texture.Pixels.data() + (static_cast<std::size_t>(row) * texture.Width + x) * 4;
        for (int column = 0; column < w; ++column, pixel += 4) {
            if (pixel[3] != 255) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

VideoPainter::VideoPainter(const std::vector<engine::Scene>& scenes) {
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].IsLoaded()) {
            continue;
        }
        for (const engine::GameObject* root : scenes[i].GetRootGameObjects()) {
            for (const auto* player : root->GetComponentsInChildren<engine::VideoPlayer>()) {
                if (player->IsActiveAndEnabled() && player->TargetCameraAlpha > 0 &&
                    player->CurrentFrame()) {
                    m_players.push_back(player);
                    m_topScene = i;
                }
            }
        }
    }
}

void VideoPainter::Draw(SDL_Renderer* renderer, int width, int height) const {
    for (const engine::VideoPlayer* player : m_players) {
        const auto frame = player->CurrentFrame();
        const engine::Texture& sheet = *frame->GetTexture();
        const engine::Rect part = frame->GetRect();
        // The texture's rows run top to bottom, a sprite's rectangle from its bottom.
        const int x = static_cast<int>(std::lround(part.x));
        const int y = static_cast<int>(std::lround(sheet.Height - part.y - part.height));
        const int w = static_cast<int>(std::lround(part.width));
        const int h = static_cast<int>(std::lround(part.height));
        if (sheet.Format() != engine::TextureFormat::RGBA32 || sheet.Pixels.empty() || w < 1 ||
            h < 1 || x < 0 || y < 0 || x + w > sheet.Width || y + h > sheet.Height) {
            continue;
        }
        // Only the sprite's rectangle of its texture becomes an SDL texture.
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(sheet.Pixels.data()) +
                (static_cast<std::size_t>(y) * sheet.Width + x) * 4,
            w, h, 32, sheet.Width * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Texture* drawn = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
        if (drawn) {
            const float across = static_cast<float>(width) / static_cast<float>(w);
            const float down = static_cast<float>(height) / static_cast<float>(h);
            const float scale = player->AspectRatio == engine::VideoAspectRatio::FitInside
                                    ? std::min(across, down)
                                    : std::max(across, down);
            SDL_FRect target{(static_cast<float>(width) - w * scale) / 2,
                             (static_cast<float>(height) - h * scale) / 2, w * scale, h * scale};
            SDL_Rect source{0, 0, w, h};
            ClipToPicture(source, target, width, height);
            const auto alpha = static_cast<Uint8>(
                std::lround(std::clamp(player->TargetCameraAlpha, 0.0f, 1.0f) * 255));
            SDL_SetTextureScaleMode(drawn, SDL_ScaleModeLinear);
            // An opaque picture at full opacity covers what lies under it; copied without
            // blending, SDL scales it straight onto the picture instead of through a temporary
            // picture the screen's size.
            const bool covers = alpha == 255 && Opaque(sheet, x, y, w, h);
            SDL_SetTextureBlendMode(drawn, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(drawn, alpha);
            SDL_RenderCopyF(renderer, drawn, &source, &target);
            SDL_DestroyTexture(drawn);
        }
        SDL_FreeSurface(pixels);
    }
}

} // namespace render
