// Draws the world (sprites and texts on game objects) through the camera that shows it, under
// the interfaces: what `Renderer::Draw` paints first. Drawables go by sorting order, equals in
// scene and hierarchy order; the view is centred on the camera's x and y and is twice its
// orthographic size high, as wide as the picture's shape makes it.
//
// Main thread only, inside `Renderer::Draw`. Without a showing camera nothing of the world is
// drawn. Not supported: rotation, flipped or negative scales, the persistent scene's objects,
// DXT1 textures (drawn as nothing), several cameras at once, smoothing: a stretched picture
// shows its texels as blocks, so textures are best drawn about as large as they show. Texts and
// the textures' pictures for SDL are made once while they show and kept for later draws; a
// texture's pixels are told changed by its revision (`engine::Texture::Revision`).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <functional>
#include <memory>

namespace render {

class WorldPainter {
public:
    // The bold face at a pixel size, or null when there is none (texts are then left out).
    using FontSource = std::function<TTF_Font*(int pixelSize)>;

    explicit WorldPainter(FontSource font);
    ~WorldPainter();
    WorldPainter(const WorldPainter&) = delete;
    WorldPainter& operator=(const WorldPainter&) = delete;

    // Onto the whole of `renderer`'s picture. What it drew again and again is kept for the next
    // draw onto the same renderer; what this draw did not use is let go.
    void Paint(SDL_Renderer* renderer);
    // Lets go of what was kept, before the renderer it was made for goes.
    void Release();

    // What draws keep for the next, inside the painter's source.
    struct Kept;

private:
    FontSource m_font;
    std::unique_ptr<Kept> m_kept;
};

} // namespace render
