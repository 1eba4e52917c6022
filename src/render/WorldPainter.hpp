// Paints the world's drawables of a draw list (sprites and texts on game objects) through the
// camera that shows it, under the interfaces: the view is centred on the camera's x and y and is
// twice its orthographic size high, as wide as the picture's shape makes it. One painter is one
// pass over one draw's world entries; sprites go through `ScaledCopy`, and every picture comes
// from the renderer's `TextureCache`.
//
// Main thread only, inside `Renderer::Draw`. Not supported: rotation, flipped or negative scales,
// DXT1 textures (drawn as nothing), smoothing: a stretched picture shows its texels as blocks, so
// textures are best drawn about as large as they show.
#pragma once

#include "render/ScaledCopy.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <functional>
#include <string>

namespace engine {
class Camera;
class SpriteRenderer;
class TextMesh;
} // namespace engine

namespace render {

class TextureCache;

class WorldPainter {
public:
    // The bold face at a pixel size, or null when there is none (texts are then left out).
    using FontSource = std::function<TTF_Font*(int pixelSize)>;

    // Through `camera` onto the whole `width` x `height` picture of `renderer`.
    WorldPainter(SDL_Renderer* renderer, int width, int height, const engine::Camera& camera,
                 TextureCache& cache, const FontSource& font);

    void Draw(const engine::SpriteRenderer& drawable);
    void Draw(const engine::TextMesh& drawable);

private:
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

    // Whether the text centred on `centre` falls wholly outside the picture, where it would draw
    // nothing: it is then not rendered, and its picture is not kept.
    bool OffThePicture(TTF_Font* font, const std::string& text, int pixelSize, int outline,
                       SDL_FPoint centre) const;
    // The text's lines centred on `centre`.
    void DrawLines(TTF_Font* font, const std::string& text, int pixelSize, int outline,
                   const engine::Color& colour, SDL_FPoint centre);

    SDL_Renderer* m_renderer;
    View m_view;
    TextureCache& m_cache;
    const FontSource& m_font;
    ScaledCopy m_copy;
};

} // namespace render
