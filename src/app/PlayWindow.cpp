#include "app/PlayWindow.hpp"

#include "app/ScriptRunner.hpp"
#include "engine/Application.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Screen.hpp"

#include <fmt/format.h>
#include <thread>

namespace app {

engine::Result<std::unique_ptr<PlayWindow>> PlayWindow::Open(engine::Runtime& runtime,
                                                             std::optional<float> scale,
                                                             std::optional<engine::Rect> safeArea,
                                                             bool replay) {
    auto window = render::DesktopWindow::Open("shell", scale);
    if (!window) {
        return engine::Failure{window.Error()};
    }
    engine::Log::Info(fmt::format("shell: window {}x{} (scale {:.4g})", (*window)->Width(),
                                  (*window)->Height(), (*window)->Scale()));
    const render::DesktopWindow& shown = **window;
    engine::Log::Info(
        fmt::format("shell: the window draws with SDL's {} renderer ({})", shown.RendererName(),
                    shown.Accelerated()        ? "accelerated"
                    : shown.Fallback().empty() ? "not accelerated"
                                               : "not accelerated; " + shown.Fallback()));
    std::unique_ptr<PlayWindow> play(new PlayWindow(runtime, std::move(*window), safeArea, replay));
    runtime.AddFrameHook([raw = play.get()] { raw->Frame(); });
    return play;
}

PlayWindow::PlayWindow(engine::Runtime& runtime, std::unique_ptr<render::DesktopWindow> window,
                       std::optional<engine::Rect> safeArea, bool replay)
    : m_window(std::move(window)), m_redraw(runtime), m_safeArea(safeArea), m_runtime(runtime) {
    if (replay) {
        m_replayStart = std::chrono::steady_clock::now();
    }
    if (auto sound = render::SoundDevice::Open(); sound) {
        m_sound = std::move(*sound);
    } else {
        engine::Log::Info("shell: no sound device (" + sound.Error() + "); the run is silent");
    }
}

void PlayWindow::Frame() {
    if (m_closed && !engine::Application::IsQuitRequested()) {
        engine::Application::Quit();
    }
    if (m_replayStart) {
        std::this_thread::sleep_until(
            *m_replayStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(m_runtime.RealtimeSinceStartup())));
    }
    m_requests = m_window->Poll();
    if (m_replayStart) {
        engine::Input::DropQueued();
        m_requests.back = false;
        m_requests.rotate = false;
    }
    const render::DesktopWindow::Requests& requests = m_requests;
    if (requests.close && !m_closed) {
        // The quit waits a frame, so that the input given before the close has its frame.
        engine::Log::Info(fmt::format(
            "shell: the window was closed ({} pictures drawn in {} frames)", m_pictures, m_frames));
        m_closed = true;
    }
    if (requests.back) {
        engine::Log::Info("shell: back");
    }
    if (requests.rotate) {
        ScriptRunner::Rotate(engine::Screen::Width() <= engine::Screen::Height(), m_safeArea);
    }
    ++m_frames;
    // What the window showed is gone once the desktop lost it: the same picture is drawn again.
    if (m_redraw.Needed() || requests.exposed) {
        m_window->Draw(m_renderer);
        m_redraw.Drawn();
        ++m_pictures;
    }
}

} // namespace app
