#include "engine/Clock.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <memory>

namespace {

// Several kinds, so that the per-component virtual call does not always hit the same target.
class IdleA final : public engine::Component {
protected:
    void Update() override {}
};
class IdleB final : public engine::Component {
protected:
    void Update() override {}
};
class IdleC final : public engine::Component {
protected:
    void Update() override {}
};
class IdleD final : public engine::Component {
protected:
    void Update() override {}
};

// 200 objects, each with its transform and four idle behaviours: 1,000 components in the frame.
constexpr int OBJECTS = 200;
constexpr int COMPONENTS_PER_OBJECT = 5;
constexpr int COMPONENTS = OBJECTS * COMPONENTS_PER_OBJECT;

// The fixed cost of a frame with nothing to do beyond calling Update on every component.
void BM_FrameIdleComponents(benchmark::State& state) {
    auto previousSink = engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {});
    {
        engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
        engine::Scene scene = engine::SceneManager::CreateScene("Bench");
        engine::SceneManager::SetActiveScene(scene);
        for (int i = 0; i < OBJECTS; ++i) {
            engine::GameObject* object = scene.CreateGameObject(fmt::format("object{}", i));
            object->AddComponent<IdleA>();
            object->AddComponent<IdleB>();
            object->AddComponent<IdleC>();
            object->AddComponent<IdleD>();
        }
        // The first frame runs every Start; only the steady state is measured.
        runtime.RunFrame();

        for (auto _ : state) {
            runtime.RunFrame();
        }
        benchmark::DoNotOptimize(runtime.FrameCount());
        state.counters["per_component"] =
            benchmark::Counter(COMPONENTS, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
        state.SetItemsProcessed(state.iterations() * COMPONENTS);
    }
    engine::Log::SetSink(std::move(previousSink));
}

BENCHMARK(BM_FrameIdleComponents);

} // namespace
