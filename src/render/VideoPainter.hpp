// Draws the video players' pictures over the screen, as a player's video on the camera's near
// plane: each enabled player on an active object that has a picture to show (playing, or held
// on its last one after the end) fills the screen with it, centred and keeping its shape, cropped
// or whole as its `AspectRatio` says, at the player's `TargetCameraAlpha`. The videos lie over the canvases of their scenes
// and of the scenes loaded before them, and under those of scenes loaded later (dialogs).
//
// Main thread only, within a draw of the renderer. Not supported: render targets other than the
// camera's plane, stretching, DXT1 frames (not drawn).
#pragma once

#include "engine/Scene.hpp"
#include "engine/VideoPlayer.hpp"

#include <cstddef>
#include <optional>
#include <vector>

struct SDL_Renderer;

namespace render {

class VideoPainter {
public:
    // The players showing a picture in `scenes` (the scene list, in load order).
    explicit VideoPainter(const std::vector<engine::Scene>& scenes);

    // Whether the canvases of `scenes[scene]` lie under the videos.
    bool Covers(std::size_t scene) const { return m_topScene && scene <= *m_topScene; }
    // Draws the pictures, in scene and hierarchy order, over a `width` x `height` picture.
    void Draw(SDL_Renderer* renderer, int width, int height) const;

private:
    std::vector<const engine::VideoPlayer*> m_players;
    std::optional<std::size_t> m_topScene;
};

} // namespace render
