// The desktop window of a `--window` run: every frame it hands the mouse and the keys to the
// engine, draws the screen again when something visible changed (`engine::Redraw`) and shows it,
// and plays the mix through the sound device (a run without one is silent, with one line that
// says so). A frame in which nothing visible changed draws nothing: the window keeps its last
// picture, drawn again when the desktop lost it. Closing the window quits the
// application; R turns the phone, as the script's `rotate` does, and the window turns with it.
// A window that shows a replay takes no input but its close, and shows each frame when the
// recorded run did, its clock's time after the window opened.
//
// Main thread only; it lives while the runtime runs frames. Not supported: a second window.
#pragma once

#include "engine/Redraw.hpp"
#include "engine/Result.hpp"
#include "engine/Vector.hpp"
#include "render/DesktopWindow.hpp"
#include "render/Renderer.hpp"
#include "render/SoundDevice.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class Runtime;
}

namespace app {

class PlayWindow {
public:
    // Opens the window over the screen as configured now; fails when there is no display.
    // `safeArea` is the run's own, which turns with the phone.
    static engine::Result<std::unique_ptr<PlayWindow>> Open(engine::Runtime& runtime,
                                                            std::optional<float> scale,
                                                            std::optional<engine::Rect> safeArea,
                                                            bool replay = false);
    PlayWindow(const PlayWindow&) = delete;
    PlayWindow& operator=(const PlayWindow&) = delete;

    const render::DesktopWindow& Window() const { return *m_window; }
    // Where the mix's samples go to be heard; null without a sound device.
    render::SoundDevice* Sound() { return m_sound.get(); }
    // How many pictures the window has drawn, and in how many frames.
    std::uint64_t Pictures() const { return m_pictures; }
    std::uint64_t Frames() const { return m_frames; }
    // What the desktop asked for in this frame.
    const render::DesktopWindow::Requests& LastRequests() const { return m_requests; }

private:
    PlayWindow(engine::Runtime& runtime, std::unique_ptr<render::DesktopWindow> window,
               std::optional<engine::Rect> safeArea, bool replay);
    void Frame();

    std::unique_ptr<render::DesktopWindow> m_window;
    render::Renderer m_renderer;
    engine::Redraw m_redraw;
    render::DesktopWindow::Requests m_requests;
    std::uint64_t m_pictures = 0;
    std::uint64_t m_frames = 0;
    std::unique_ptr<render::SoundDevice> m_sound;
    std::optional<engine::Rect> m_safeArea;
    bool m_closed = false;
    engine::Runtime& m_runtime;
    // Showing a replay: when the window opened.
    std::optional<std::chrono::steady_clock::time_point> m_replayStart;
};

} // namespace app
