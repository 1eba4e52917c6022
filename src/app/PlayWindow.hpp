// The desktop window of a `--window` run: every frame it hands the mouse and the keys to the
// engine, shows the screen as the renderer draws it, and plays the mix through the sound device
// (a run without one is silent, with one line that says so). Closing the window quits the
// application; R turns the phone, as the script's `rotate` does, and the window turns with it.
//
// Main thread only; it lives while the runtime runs frames. Not supported: a second window.
#pragma once

#include "engine/Result.hpp"
#include "engine/Vector.hpp"
#include "render/DesktopWindow.hpp"
#include "render/Renderer.hpp"
#include "render/SoundDevice.hpp"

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
                                                            std::optional<engine::Rect> safeArea);
    PlayWindow(const PlayWindow&) = delete;
    PlayWindow& operator=(const PlayWindow&) = delete;

    // Where the mix's samples go to be heard; null without a sound device.
    render::SoundDevice* Sound() { return m_sound.get(); }

private:
    PlayWindow(std::unique_ptr<render::DesktopWindow> window, std::optional<engine::Rect> safeArea);
    void Frame();

    std::unique_ptr<render::DesktopWindow> m_window;
    render::Renderer m_renderer;
    std::unique_ptr<render::SoundDevice> m_sound;
    std::optional<engine::Rect> m_safeArea;
    bool m_closed = false;
};

} // namespace app
