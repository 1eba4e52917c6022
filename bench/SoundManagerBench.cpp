/*
 * Measures how the sound manager's per-frame step grows with the number of effects it holds. One
 * scene object carries the manager, which gets its music source, pitches and two looping effects
 * before the first frame runs. The effects are started after that frame, and the timed loop then
 * calls only the step itself.
 */
#include "engine/AudioClip.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Clock.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "framework/audio/SoundManager.hpp"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Runs the manager's per-frame step alone, without the rest of the frame or the mix.
class SweptSoundManager final : public Vantrel::SoundManager {
public:
    void Sweep() { Update(); }
};

// The per-frame step over `range(0)` playing effects, half of them following the combo pitch.
void BM_SoundManagerSweep(benchmark::State& state) {
    auto previousSink = engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {});
    {
        const auto sources = static_cast<int>(state.range(0));
        engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
        engine::Scene scene = engine::SceneManager::CreateScene("Bench");
        engine::SceneManager::SetActiveScene(scene);
        auto* object = scene.CreateGameObject("SoundManager");
        auto* manager = object->AddComponent<SweptSoundManager>();
        manager->musicsSource = object->AddComponent<engine::AudioSource>();
        // Eight entries, matching the values 0 to 7 that the loop gives comboPitch.
        manager->comboPitches = {4, 6, 8, 9, 11, 13, 15, 16};
        const auto clip = engine::AudioClip::FromSamples(std::vector<float>(4800 * 2, 0.1f));
        for (const char* name : {"Hum", "Combo"}) {
            auto definition = std::make_shared<Vantrel::SoundPropertyScriptable>();
            definition->Name = name;
            definition->Audio = {clip};
            definition->Loop = true;
            // Compared as a string, since two character pointers would compare addresses.
            definition->ComboPitchInfluence = name == std::string("Combo");
            manager->newSfxs.push_back(definition);
        }
        runtime.RunFrame();
        for (int i = 0; i < sources; ++i) {
            // Odd numbers play Combo and even ones Hum, so 10 sources give five of each.
            manager->PlaySound(i % 2 ? "Combo" : "Hum", nullptr, true, 0, nullptr);
        }

        int step = 0;
        for (auto _ : state) {
            // Changes the pitch before each sweep, going back to 0 after 7, so no sweep repeats
            // the previous value.
            manager->comboPitch = step++ % 8;
            manager->Sweep();
        }
        benchmark::DoNotOptimize(manager->EffectCount());
        // Inverting the rate gives time per source: a 10 µs sweep over 100 sources shows as 0.1
        // µs.
        state.counters["per_source"] = benchmark::Counter(
            sources, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.SetItemsProcessed(state.iterations() * sources);
    }
    engine::Log::SetSink(std::move(previousSink));
}

BENCHMARK(BM_SoundManagerSweep)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
