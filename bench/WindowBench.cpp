#include "BenchBackend.hpp"
#include "LoadedScene.hpp"
#include "app/PlayWindow.hpp"
#include "engine/Input.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Where the finger holds the map, and how far it moves up and down on alternate frames.
constexpr float HOLD_X = 540;
constexpr float HOLD_Y = 1400;
constexpr float STROKE = 60;

// A frame of `shell --window` at scale 1 on the display of $DISPLAY while the finger drags the
// level map up and down, on the simulated clock so that no frame waits for its time: the frame
// loop, the window's input, the draw onto the window's renderer (`renderer` names SDL's, or
// "default" for the one the window chooses) and the present.
void BM_WindowDragFrame(benchmark::State& state, const std::string& renderer) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (DISPLAY is not set; bench/run uses xvfb-run)");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer == "default" ? "" : renderer.c_str());
    if (!BenchBackend::Get().ServeAvatar(state)) {
        return;
    }
    bench::LoadedScene loaded("game");
    engine::Runtime& runtime = loaded.Runtime();
    auto window = app::PlayWindow::Open(runtime, 1.0f, std::nullopt);
    if (!loaded.Loaded("game")) {
        state.SkipWithError("the scene game did not load");
    } else if (!window) {
        state.SkipWithError(window.Error().c_str());
    } else {
        // The finger goes down and drags the map away from its first level, so that both
        // strokes move the camera.
        using Kind = engine::PointerEvent::Kind;
        engine::Input::QueuePointer(Kind::Down, {HOLD_X, HOLD_Y});
        for (int i = 1; i <= 10; ++i) {
            engine::Input::QueuePointer(Kind::Move, {HOLD_X, HOLD_Y - 40.0f * i});
            runtime.RunFrame();
        }
        const float held = HOLD_Y - 400;
        const std::uint64_t before = (*window)->Pictures();
        std::int64_t frames = 0;
        for (auto _ : state) {
            engine::Input::QueuePointer(Kind::Move, {HOLD_X, held + (frames % 2 ? 0 : STROKE)});
            runtime.RunFrame();
            ++frames;
        }
        // Each frame must have drawn, or the row measures frames that drew nothing.
        state.counters["pictures_per_frame"] =
            static_cast<double>((*window)->Pictures() - before) / static_cast<double>(frames);
        state.SetLabel((*window)->Window().RendererName());
    }
}

BENCHMARK_CAPTURE(BM_WindowDragFrame, default, std::string("default"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_WindowDragFrame, opengl, std::string("opengl"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
