// Draws the loaded scenes into a picture the size of the screen, without a window, or onto a
// window's SDL renderer at the window's own size (`Draw(SDL_Renderer*, float)`), or as a PNG
// painted a band of rows at a time under SDL's clip rectangle (`DrawPng`). Each draw
// walks the scenes once into a draw list (`DrawList.hpp`) and paints it bottom first: the world
// through the camera that shows it (`WorldPainter.hpp`), kept as one picture while it does not
// change (`WorldLayer.hpp`), then over it the interfaces, stacked and
// placed as the interface layout has them (`engine/InterfaceLayout.hpp`), so that what is drawn
// is where the pointer finds it: images as their sprite's pixels (or a rounded panel without
// one), texts in DejaVu Sans as `TextMetrics` lays them out (measured with these fonts while the
// renderer exists), buttons as rounded panels with their label, all in one palette
// (`Palette.hpp`); corners in dp follow `Screen::Dpi()`. Video pictures cover the canvases of
// their scene and the earlier ones (`VideoPainter.hpp`). Every texture and text becomes an SDL
// picture once, in one cache shared by the painters, kept while draws use it
// (`TextureCache.hpp`); the cache lives on the SDL renderer drawn onto last. Scaled textures
// (the world's, stretched interface pictures, video frames) are drawn from their own pixels by
// `ScaledCopy.hpp`, so that a band of the picture gets the pixels of the whole. At a scale, every
// place, size, corner and font is the screen's times the scale, so that a text is rasterised at
// the size it shows, while its lines stay those the layout chose on the screen.
//
// Main thread only, while a runtime exists; an SDL renderer drawn onto must outlive the renderer
// (its pictures are let go with it). A font that cannot be opened is one error line,
// the pictures have no text and texts are measured by the estimate. Not supported: rotation of
// widgets, masks, DXT1 textures (drawn as panels), sprite pivots in widgets (the sprite fills the
// rect), world objects drawn between canvases (the world is always under them), canvases in world
// space.
#pragma once

#include "engine/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>

struct SDL_Renderer;

namespace render {

class DrawList;

class Renderer {
public:
    static constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* DEFAULT_BOLD_FONT =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    explicit Renderer(std::filesystem::path font = DEFAULT_FONT,
                      std::filesystem::path boldFont = DEFAULT_BOLD_FONT);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the screens as they are now into a picture of the screen's size, replacing the last
    // picture.
    void Draw();
    // Draws the screens as they are now onto `output`, whose whole output shows the screen at
    // `scale` of its pixels to a screen pixel, and presents it; the last picture stays as it was.
    void Draw(SDL_Renderer* output, float scale);
    // Draws the screens as they are now as a PNG of the screen's size, put in place of `file` as
    // `engine::AtomicFile` does: the same pixels as `Draw`, painted a band of rows at a time and
    // each band written before the next is painted, so that the picture is never whole in
    // memory. There is no last picture after it.
    engine::Status DrawPng(const std::filesystem::path& file);

    struct Pixel {
        std::uint8_t r, g, b, a;
        friend bool operator==(Pixel, Pixel) = default;
    };
    int Width() const;
    int Height() const;
    // In screen pixels from the bottom left, as the engine counts them.
    Pixel PixelAt(int x, int y) const;
    // The last picture's rows, the top row first, RGBA bytes, `Pitch()` bytes from a row to the
    // next; null without a last picture.
    const std::uint8_t* Pixels() const;
    int Pitch() const;

private:
    // Paints the rows of the picture drawn onto that SDL's clip rectangle leaves, the whole
    // picture without one; through the world's kept layer when `keepWorld`.
    void Paint(const DrawList& list, bool keepWorld);

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace render
