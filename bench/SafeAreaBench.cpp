#include "engine/Canvas.hpp"
#include "engine/Clock.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "framework/core/Bool.hpp"
#include "ui/SafeArea.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <memory>

namespace {

constexpr int PANELS = 100;

// The baseline's panel: an Update that does nothing, on the same kind of object.
class IdlePanel final : public engine::Component {
protected:
    void Update() override {}
};

// A canvas with PANELS stretched interface objects under it, one component of type T on each,
// on a notched phone screen; the first frame (Awake, the first application, Start) is not
// measured. Both sides pay the same frame loop, objects and transforms, so the ratio is the
// safe-area check itself.
template <class T>
void RunPanels(benchmark::State& state) {
    int applications = 0;
    auto previousSink = engine::Log::SetSink(
        [&applications](engine::LogLevel, double, std::string_view) { ++applications; });
    {
        engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
        engine::Screen::SetSize(1080, 2340);
        engine::Screen::SetSafeArea({0, 100, 1080, 2140});
        auto banner = std::make_shared<Bool>();
        banner->Value = true;
        engine::Scene scene = engine::SceneManager::CreateScene("Bench");
        engine::SceneManager::SetActiveScene(scene);
        engine::GameObject* canvas = scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        for (int i = 0; i < PANELS; ++i) {
            engine::GameObject* panel =
                scene.CreateUiObject(fmt::format("Panel{}", i), canvas->GetTransform());
            panel->SetActive(false);
            auto* component = panel->AddComponent<T>();
            if constexpr (std::is_same_v<T, Pellick::SafeArea>) {
                component->isShowingBanner = banner;
                component->Logging = true;
            }
            panel->SetActive(true);
        }
        runtime.RunFrame();
        applications = 0;

        for (auto _ : state) {
            runtime.RunFrame();
        }
        if (applications != 0) {
            state.SkipWithError("a panel re-applied its area though nothing changed");
        }
        benchmark::DoNotOptimize(runtime.FrameCount());
        state.counters["per_panel"] = benchmark::Counter(
            PANELS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    engine::Log::SetSink(std::move(previousSink));
}

// One frame of 100 safe-area panels whose screen, safe area and banner flag stay as they are.
void BM_FrameSafeAreaPanels(benchmark::State& state) {
    RunPanels<Pellick::SafeArea>(state);
}

// The same frame with an idle behaviour on each panel instead.
void BM_FrameIdlePanels(benchmark::State& state) {
    RunPanels<IdlePanel>(state);
}

BENCHMARK(BM_FrameSafeAreaPanels);
BENCHMARK(BM_FrameIdlePanels);

} // namespace
