#include "engine/AudioClip.hpp"
#include "engine/AudioMix.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Clock.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int RATE = engine::AudioClip::SAMPLE_RATE;
constexpr int CHANNELS = engine::AudioClip::CHANNELS;
constexpr double FRAME_SECONDS = 1.0 / 60;
constexpr double CLIP_SECONDS = 2.0;
// SDL_mixer's buffer, in frames: a power of two near the engine's 800 frames a frame at 60 fps.
constexpr int SDL_CHUNK_FRAMES = 1024;

// Source i plays a tone of its own (its own frequency, the right channel a little out of phase),
// quiet enough that N of them together stay below full scale, so that neither side clips.
std::vector<float> Tone(int index, int sources) {
    const double frequency = 220.0 * std::pow(2.0, index / 12.0 / 4.0);
    const double amplitude = 0.5 / sources;
    const auto frames = static_cast<std::size_t>(CLIP_SECONDS * RATE);
    std::vector<float> samples(frames * CHANNELS);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = 2 * M_PI * frequency * static_cast<double>(i) / RATE;
        samples[i * CHANNELS] = static_cast<float>(amplitude * std::sin(phase));
        samples[i * CHANNELS + 1] = static_cast<float>(amplitude * std::sin(phase + 0.3));
    }
    return samples;
}

// One clip set per source count, made once and shared by both sides: the same bytes are mixed.
const std::vector<std::shared_ptr<engine::AudioClip>>& Clips(int sources) {
    static std::map<int, std::vector<std::shared_ptr<engine::AudioClip>>> made;
    auto& clips = made[sources];
    if (clips.empty()) {
        for (int i = 0; i < sources; ++i) {
            clips.push_back(engine::AudioClip::FromSamples(Tone(i, sources)));
        }
    }
    return clips;
}

// Seconds of CPU per second of audio, from the benchmark's CPU time (the thread that mixes) and
// the audio rendered per iteration.
benchmark::Counter CoreFraction(double audioSecondsPerIteration) {
    return benchmark::Counter(audioSecondsPerIteration,
                              benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// The engine's mix on the simulated clock: each iteration is one frame (1/60 s of audio), its
// output drained. With `pitched`, every other source plays at 1.19 or 0.84, the rest at 1.
void BM_AudioMixEngine(benchmark::State& state, bool pitched) {
    const int sources = static_cast<int>(state.range(0));
    auto previousSink = engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {});
    {
        engine::Runtime runtime(std::make_unique<engine::SimulatedClock>(FRAME_SECONDS));
        engine::Scene scene = engine::SceneManager::CreateScene("Bench");
        engine::SceneManager::SetActiveScene(scene);
        auto& mix = runtime.GetService<engine::AudioMix>();
        mix.KeepForPull();
        const auto& clips = Clips(sources);
        for (int i = 0; i < sources; ++i) {
            auto* source = scene.CreateGameObject(fmt::format("speaker{}", i))
                               ->AddComponent<engine::AudioSource>();
            source->Clip = clips[static_cast<std::size_t>(i)];
            source->Loop = true;
            if (pitched && i % 2 == 1) {
                source->Pitch = i % 4 == 1 ? 1.19f : 0.84f;
            }
            source->Play();
        }
        std::vector<float> out(static_cast<std::size_t>(RATE) * CHANNELS);
        runtime.RunFrame();
        mix.Pull(out.data(), RATE);

        const std::int64_t renderedBefore = mix.RenderedFrames();
        std::size_t pulled = 0;
        for (auto _ : state) {
            runtime.RunFrame();
            pulled += mix.Pull(out.data(), RATE);
        }
        benchmark::DoNotOptimize(out.data());
        // Every frame drained; over many frames the clock's own rounding may move a sample
        // into the next frame, never more.
        const std::int64_t rendered = mix.RenderedFrames() - renderedBefore;
        if (static_cast<std::int64_t>(pulled) != rendered ||
            std::abs(rendered - state.iterations() * RATE / 60) > 1) {
            state.SkipWithError("the mix did not render one frame's time per frame");
        }
        state.counters["core_fraction"] = CoreFraction(FRAME_SECONDS);
    }
    engine::Log::SetSink(std::move(previousSink));
}

BENCHMARK_CAPTURE(BM_AudioMixEngine, half_pitched, true)->Arg(8)->Arg(64);
BENCHMARK_CAPTURE(BM_AudioMixEngine, unpitched, false)->Arg(8)->Arg(64);

// What SDL_mixer's post-mix hook records on its audio thread: the frames mixed, and that thread's
// CPU time spent outside the hook (the mixing and the device loop around it, not the counting).
struct SdlMixed {
    std::mutex mutex;
    std::condition_variable mixed;
    std::int64_t frames = 0;
    std::int64_t cpuNs = 0;
    std::int64_t hookLeftNs = -1; // thread CPU time when the hook last returned
};

std::int64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SDLCALL CountMixed(void* data, Uint8*, int bytes) {
    auto& record = *static_cast<SdlMixed*>(data);
    const std::int64_t entered = ThreadCpuNs();
    {
        std::lock_guard lock(record.mutex);
        if (record.hookLeftNs >= 0) {
            record.cpuNs += entered - record.hookLeftNs;
        }
        record.frames += bytes / static_cast<int>(CHANNELS * sizeof(float));
    }
    record.mixed.notify_one();
    const std::int64_t left = ThreadCpuNs();
    std::lock_guard lock(record.mutex);
    record.hookLeftNs = left;
}

// SDL_mixer playing the same clips at pitch 1, one looping channel each at full volume, into
// SDL's disk driver writing to /dev/null with no delay, so that its audio thread mixes as fast as
// it can. Each iteration waits for one more buffer; core_fraction is the audio thread's CPU time
// per second of audio mixed, from the post-mix hook.
void BM_AudioMixSdlMixer(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    const auto& clips = Clips(sources);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    // The disk driver announces itself at every open; failures still come from SDL_GetError.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // No allowed changes: SDL converts nothing between SDL_mixer and the driver.
    if (Mix_OpenAudioDevice(RATE, AUDIO_F32SYS, CHANNELS, SDL_CHUNK_FRAMES, nullptr, 0) != 0) {
        state.SkipWithError(Mix_GetError());
        SDL_Quit();
        return;
    }
    Mix_AllocateChannels(sources);
    std::vector<Mix_Chunk*> chunks;
    for (const auto& clip : clips) {
        const std::vector<float>& samples = clip->Samples();
        // SDL_mixer only reads a chunk's samples; the clip keeps them alive.
        chunks.push_back(
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<float*>(samples.data())),
                              static_cast<Uint32>(samples.size() * sizeof(float))));
    }
    SdlMixed record;
    Mix_SetPostMix(CountMixed, &record);
    for (int i = 0; i < sources; ++i) {
        Mix_PlayChannel(i, chunks[static_cast<std::size_t>(i)], -1);
    }

    const auto waitFor = [&record](std::int64_t frames) {
        std::unique_lock lock(record.mutex);
        record.mixed.wait(lock, [&] { return record.frames >= frames; });
        return std::pair(record.frames, record.cpuNs);
    };
    // Two buffers, so that every channel is playing in all that is measured.
    auto [startFrames, startCpu] = waitFor(2 * SDL_CHUNK_FRAMES);
    std::int64_t frames = startFrames;
    std::int64_t cpuNs = startCpu;
    for (auto _ : state) {
        std::tie(frames, cpuNs) = waitFor(frames + SDL_CHUNK_FRAMES);
    }
    const int playing = Mix_Playing(-1);
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    for (Mix_Chunk* chunk : chunks) {
        Mix_FreeChunk(chunk);
    }
    SDL_Quit();

    if (playing != sources) {
        state.SkipWithError("not every channel was playing");
        return;
    }
    const double audioSeconds = static_cast<double>(frames - startFrames) / RATE;
    state.counters["core_fraction"] = static_cast<double>(cpuNs - startCpu) * 1e-9 / audioSeconds;
    state.counters["frames_per_iteration"] =
        static_cast<double>(frames - startFrames) / static_cast<double>(state.iterations());
}

// The waiting thread uses no CPU, so the library paces its iterations by real time.
BENCHMARK(BM_AudioMixSdlMixer)->Arg(8)->Arg(64)->UseRealTime();

} // namespace
