// Paints a video player's picture of a draw list over the screen, as a player's video on the
// camera's near plane: it fills the screen, centred and keeping its shape, cropped or whole as
// its `AspectRatio` says, at the player's `TargetCameraAlpha`, smoothly scaled. Where it lies
// among the canvases is the draw list's (`DrawList.hpp`); its picture comes from the renderer's
// `TextureCache`, so a frame shown for several draws is converted once.
//
// Main thread only, within a draw of the renderer. Not supported: render targets other than the
// camera's plane, stretching, DXT1 frames (not drawn).
#pragma once

struct SDL_Renderer;

namespace engine {
class Sprite;
class VideoPlayer;
} // namespace engine

namespace render {

class TextureCache;

class VideoPainter {
public:
    // Onto the whole `width` x `height` picture of `renderer`.
    VideoPainter(SDL_Renderer* renderer, int width, int height, TextureCache& cache)
        : m_renderer(renderer), m_width(width), m_height(height), m_cache(cache) {}

    // `frame`, the player's current picture.
    void Draw(const engine::VideoPlayer& player, const engine::Sprite& frame);

private:
    SDL_Renderer* m_renderer;
    int m_width, m_height;
    TextureCache& m_cache;
};

} // namespace render
