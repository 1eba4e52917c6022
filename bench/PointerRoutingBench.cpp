#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/Clock.hpp"
#include "engine/EventSystem.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Log.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

// 25 rows of 20 buttons, each with a label covering it: 1,000 widgets that take the pointer.
constexpr int ROWS = 25;
constexpr int COLUMNS = 20;
constexpr int WIDGETS = ROWS * COLUMNS * 2;
constexpr int POINTS = 256;

engine::RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->GetTransform());
}

// The menu: a canvas, a panel per row, and in each row its buttons with their labels.
void BuildGrid(engine::Scene& scene, int& clicks) {
    engine::Screen::SetSize(1080, 2340);
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    for (int row = 0; row < ROWS; ++row) {
        engine::GameObject* panel = scene.CreateUiObject("Row", canvas->GetTransform());
        RectOf(panel)->AnchorMin = {0, 0};
        RectOf(panel)->AnchorMax = {1, 0};
        RectOf(panel)->Pivot = {0, 0};
        RectOf(panel)->SizeDelta = {0, 90};
        RectOf(panel)->AnchoredPosition = {0, 20.0f + 90.0f * static_cast<float>(row)};
        for (int column = 0; column < COLUMNS; ++column) {
            engine::GameObject* object = scene.CreateUiObject("Button", panel->GetTransform());
            RectOf(object)->AnchorMin = RectOf(object)->AnchorMax = {0, 0};
            RectOf(object)->Pivot = {0, 0};
            RectOf(object)->SizeDelta = {50, 80};
            RectOf(object)->AnchoredPosition = {20.0f + 52.0f * static_cast<float>(column), 5};
            object->AddComponent<engine::Button>()->OnClick.AddListener([&clicks] { ++clicks; });
            engine::GameObject* label = scene.CreateUiObject("Label", object->GetTransform());
            RectOf(label)->AnchorMin = {0, 0};
            RectOf(label)->AnchorMax = {1, 1};
            RectOf(label)->SizeDelta = {0, 0};
            label->AddComponent<engine::Text>()->SetText("1");
        }
    }
}

// Where the pointer goes: all over the screen, on the buttons, between them and off the grid.
std::vector<engine::Vector2> Points() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 1080);
    std::uniform_real_distribution<float> y(0, 2340);
    std::vector<engine::Vector2> points;
    for (int i = 0; i < POINTS; ++i) {
        points.push_back({x(random), y(random)});
    }
    return points;
}

struct Grid {
    Grid() {
        previousSink = engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {});
        runtime = std::make_unique<engine::Runtime>(std::make_unique<engine::SimulatedClock>());
        engine::Scene scene = engine::SceneManager::CreateScene("Bench");
        BuildGrid(scene, clicks);
        runtime->RunFrame();
    }
    ~Grid() {
        runtime.reset();
        engine::Log::SetSink(std::move(previousSink));
    }

    engine::Log::Sink previousSink;
    std::unique_ptr<engine::Runtime> runtime;
    int clicks = 0;
};

// A press and a release at one point, routed by the event system: two hit tests over the
// 1,000 widgets' rectangles (laid out once for the pair), the handlers found and a click.
void BM_PointerRoutingEventSystem(benchmark::State& state) {
    Grid grid;
    const std::vector<engine::Vector2> points = Points();
    engine::EventSystem& events = grid.runtime->GetEventSystem();
    std::vector<engine::PointerEvent> pair(2);
    std::size_t next = 0;
    for (auto _ : state) {
        const engine::Vector2 point = points[next++ % points.size()];
        pair[0] = {engine::PointerEvent::Kind::Down, point};
        pair[1] = {engine::PointerEvent::Kind::Up, point};
        events.Process(pair);
    }
    if (grid.clicks == 0) {
        state.SkipWithError("no press reached a button");
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["clicks_per_pair"] =
        benchmark::Counter(grid.clicks, benchmark::Counter::kAvgIterations);
    state.counters["per_event"] = benchmark::Counter(
        2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: the same widgets' rectangles worked out beforehand, and for each of the two events
// a plain loop over all of them keeping the last that holds the point.
void BM_PointerRoutingLinearScan(benchmark::State& state) {
    Grid grid;
    std::vector<engine::Rect> rects;
    engine::FindFirstComponent([&rects](engine::Component* component) {
        if (dynamic_cast<engine::Button*>(component) || dynamic_cast<engine::Text*>(component)) {
            rects.push_back(
                engine::InterfaceLayout::Current().ScreenRect(*component->GetGameObject()));
        }
        return false;
    });
    if (rects.size() != WIDGETS) {
        state.SkipWithError("the grid does not hold its widgets");
    }
    const std::vector<engine::Vector2> points = Points();
    std::size_t next = 0;
    long found = 0;
    for (auto _ : state) {
        const engine::Vector2 point = points[next++ % points.size()];
        for (int event = 0; event < 2; ++event) {
            int last = -1;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const engine::Rect& r = rects[i];
                if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y &&
                    point.y < r.y + r.height) {
                    last = static_cast<int>(i);
                }
            }
            benchmark::DoNotOptimize(last);
            found += last >= 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["hits_per_event"] =
        benchmark::Counter(static_cast<double>(found) / 2, benchmark::Counter::kAvgIterations);
    state.counters["per_event"] = benchmark::Counter(
        2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PointerRoutingEventSystem);
BENCHMARK(BM_PointerRoutingLinearScan);

} // namespace
