// A desktop window that the renderer draws the screen into at the window's own size, and that
// turns the mouse and the keys into the engine's input: the left button's press, held moves and
// release are the pointer's (a click is a tap, a held move a drag), the wheel scrolls, Escape is
// the back key. What the engine cannot take itself (the window closed, R to turn the phone)
// `Poll` reports. It draws with SDL's accelerated renderer where the machine has a GPU, its
// pictures kept on it, else with SDL's software renderer (also where SDL's OpenGL renderer would
// run on Mesa's CPU rasterisers, as under a virtual X display); `SDL_RENDER_DRIVER` names another
// of SDL's renderers.
//
// Main thread only; one window at a time, as it starts and stops SDL's video. SDL's own signal
// handlers stay off, so an interrupt ends the program as without a window. Not supported:
// resizing by hand (the window follows the screen's size), other mouse buttons, touch screens,
// key repeat, more than the first display's bounds for the default scale.
#pragma once

#include "engine/Result.hpp"
#include "engine/Vector.hpp"

#include <memory>
#include <optional>
#include <string>

namespace render {

class Renderer;

class DesktopWindow {
public:
    // A window of the screen's size (`engine::Screen`) times `scale`; without one, the largest
    // scale up to 1 at which the screen fits the first display's usable bounds. Fails when no
    // display can be opened (no X server, SDL without video).
    static engine::Result<std::unique_ptr<DesktopWindow>> Open(const std::string& title,
                                                               std::optional<float> scale);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    float Scale() const { return m_scale; }
    int Width() const;
    int Height() const;
    // SDL's name of the renderer the window draws with, and whether SDL counts it as accelerated.
    std::string RendererName() const;
    bool Accelerated() const;
    // Why the window draws with the software renderer, when SDL offered no GPU; else empty.
    const std::string& Fallback() const;

    struct Requests {
        bool close = false;   // the window's close button, or the desktop asked it to quit
        bool rotate = false;  // the R key
        bool back = false;    // Escape, queued as the back key already
        bool exposed = false; // the desktop lost what the window showed and needs it again
    };
    // Queues the mouse and key input since the last call as the engine's next frame's.
    Requests Poll();
    // Draws the screen as it is now with `renderer` and shows it; the window first takes the
    // screen's size times the scale when that changed (the phone turned, the screen resized).
    void Draw(Renderer& renderer);

    // Where a window pixel lies on the screen: its centre divided by the scale, with y from the
    // screen's bottom as the engine counts it.
    static engine::Vector2 ToScreen(int windowX, int windowY, float scale, int screenHeight);
    // The largest scale up to 1 at which a screen of that size fits into the usable bounds.
    static float FittingScale(int screenWidth, int screenHeight, int usableWidth, int usableHeight);

private:
    struct State;
    explicit DesktopWindow(std::unique_ptr<State> state, float scale);

    std::unique_ptr<State> m_state;
    float m_scale;
};

} // namespace render
