#include "WidgetGrid.hpp"
#include "engine/GameObject.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Transform.hpp"

#include <benchmark/benchmark.h>

namespace {

void CountPerWidget(benchmark::State& state) {
    state.counters["per_widget"] =
        benchmark::Counter(WidgetGrid::WIDGETS, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

// The layout of 1,000 widgets brought up to date when nothing changed since.
void BM_LayoutUpdateUnchanged(benchmark::State& state) {
    WidgetGrid grid;
    engine::InterfaceLayout& layout = grid.Runtime().GetInterfaceLayout();
    layout.Update();
    for (auto _ : state) {
        layout.Update();
    }
    if (layout.LastRecomputed() != 0) {
        state.SkipWithError("the layout recomputed an unchanged frame");
    }
    CountPerWidget(state);
}

// A whole frame of the same 1,000 widgets, none of which changes.
void BM_LayoutUnchangedFrame(benchmark::State& state) {
    WidgetGrid grid;
    for (auto _ : state) {
        grid.Runtime().RunFrame();
    }
    if (grid.Runtime().GetInterfaceLayout().LastRecomputed() != 0) {
        state.SkipWithError("the layout recomputed an unchanged frame");
    }
    CountPerWidget(state);
}

// The same frame while one button's scale changes on every frame, as a press animation does:
// the button and its label are laid out again among the 1,000.
void BM_LayoutPressAnimationFrame(benchmark::State& state) {
    WidgetGrid grid;
    engine::Transform* pressed = grid.Buttons()[grid.Buttons().size() / 2]->GetTransform();
    float scale = 1;
    for (auto _ : state) {
        scale = scale < 0.9f ? 1 : scale - 0.01f;
        pressed->LocalScale = {scale, scale, 1};
        grid.Runtime().RunFrame();
    }
    if (grid.Runtime().GetInterfaceLayout().LastRecomputed() != 2) {
        state.SkipWithError("the frame did not lay out just the button and its label");
    }
    CountPerWidget(state);
}

BENCHMARK(BM_LayoutUpdateUnchanged);
BENCHMARK(BM_LayoutUnchangedFrame);
BENCHMARK(BM_LayoutPressAnimationFrame);

} // namespace
