// Paints a video player's picture of a draw list over the screen, as a player's video on the
// camera's near plane: it fills the screen, centred and keeping its shape, cropped or whole as
// its `AspectRatio` says, at the player's `TargetCameraAlpha`, smoothly scaled by the scaled
// copy (`ScaledCopy::DrawSmoothly`), so that any band of the picture is painted as the whole.
// Where it lies among the canvases is the draw list's (`DrawList.hpp`).
//
// Main thread only, within a draw of the renderer. Not supported: render targets other than the
// camera's plane, stretching, DXT1 frames (not drawn).
#pragma once

namespace engine {
class Sprite;
class VideoPlayer;
} // namespace engine

namespace render {

class ScaledCopy;
class TextureCache;

class VideoPainter {
public:
    // Onto the whole `width` x `height` picture that `copies` draws on.
    VideoPainter(ScaledCopy& copies, int width, int height, TextureCache& cache)
        : m_copies(copies), m_width(width), m_height(height), m_cache(cache) {}

    // `frame`, the player's current picture.
    void Draw(const engine::VideoPlayer& player, const engine::Sprite& frame);

private:
    ScaledCopy& m_copies;
    int m_width, m_height;
    TextureCache& m_cache;
};

} // namespace render
