#include "WidgetGrid.hpp"
#include "engine/Button.hpp"
#include "engine/EventSystem.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Text.hpp"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

constexpr int POINTS = 256;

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

// A press and a release at one point, routed by the event system: the layout brought up to
// date once for the pair (nothing changed), two hit tests over the 1,000 widgets' rectangles,
// the handlers found and a click.
void BM_PointerRoutingEventSystem(benchmark::State& state) {
    WidgetGrid grid;
    const std::vector<engine::Vector2> points = Points();
    engine::EventSystem& events = grid.Runtime().GetEventSystem();
    std::vector<engine::PointerEvent> pair(2);
    std::size_t next = 0;
    for (auto _ : state) {
        const engine::Vector2 point = points[next++ % points.size()];
        pair[0] = {engine::PointerEvent::Kind::Down, point};
        pair[1] = {engine::PointerEvent::Kind::Up, point};
        events.Process(pair);
    }
    if (grid.Clicks() == 0) {
        state.SkipWithError("no press reached a button");
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["clicks_per_pair"] =
        benchmark::Counter(grid.Clicks(), benchmark::Counter::kAvgIterations);
    state.counters["per_event"] = benchmark::Counter(
        2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: the same widgets' rectangles worked out beforehand, and for each of the two events
// a plain loop over all of them keeping the last that holds the point.
void BM_PointerRoutingLinearScan(benchmark::State& state) {
    WidgetGrid grid;
    std::vector<engine::Rect> rects;
    engine::FindFirstComponent([&rects](engine::Component* component) {
        if (dynamic_cast<engine::Button*>(component) || dynamic_cast<engine::Text*>(component)) {
            rects.push_back(
                engine::InterfaceLayout::Current().ScreenRect(*component->GetGameObject()));
        }
        return false;
    });
    if (rects.size() != WidgetGrid::WIDGETS) {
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
