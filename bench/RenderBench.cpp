#include "BenchBackend.hpp"
#include "LoadedScene.hpp"
#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Transform.hpp"
#include "platform/kit/LevelManager.hpp"
#include "render/Palette.hpp"
#include "render/Renderer.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using bench::FRAME_LIMIT;
using bench::HEIGHT;
using bench::LoadedScene;
using bench::SETTLE_FRAMES;
using bench::WIDTH;

// One Renderer::Draw of the loaded scene at the phone's size, after one draw outside the loop
// (the fonts opened); with a `level`, that level of "game" in play on its board. With `moving`,
// the showing camera steps a hundredth of a unit to one side and back between draws, as a drag
// of the map does, so that no draw finds the world as the last left it and each paints it whole.
void BM_RenderDraw(benchmark::State& state, const std::string& name, bool moving, int level = 0) {
    if (!BenchBackend::Get().ServeAvatar(state)) {
        return;
    }
    LoadedScene loaded(name);
    if (!loaded.Loaded(name)) {
        state.SkipWithError(("the scene " + name + " did not load").c_str());
        return;
    }
    if (engine::GameObject* avatar =
            engine::SceneManager::GetSceneByName(name).FindGameObject("Avatar")) {
        const auto* image = avatar->GetComponent<engine::Image>();
        for (int i = 0; i < FRAME_LIMIT && image && !image->sprite; ++i) {
            loaded.Runtime().RunFrame();
        }
        if (!image || !image->sprite) {
            state.SkipWithError("the avatar did not show");
            return;
        }
    }
    if (level > 0) {
        engine::FindObjectOfType<kit::LevelManager>()->PrepareLevel(level);
        for (int i = 0; i < SETTLE_FRAMES; ++i) {
            loaded.Runtime().RunFrame();
        }
    }
    engine::Transform* eye = nullptr;
    if (moving) {
        const engine::Camera* camera = engine::Camera::Showing();
        if (!camera) {
            state.SkipWithError(("no camera shows the world of " + name).c_str());
            return;
        }
        eye = camera->GetTransform();
    }
    render::Renderer renderer;
    renderer.Draw();
    float step = 0.01f;
    for (auto _ : state) {
        if (eye) {
            eye->LocalPosition.x += step;
            step = -step;
        }
        renderer.Draw();
    }
    benchmark::DoNotOptimize(renderer.PixelAt(WIDTH / 2, HEIGHT / 2));
}

// The floor of any picture of the screen in SDL's software renderer: a clear and one copy of a
// texture the screen's size onto a surface renderer of that size, opaque (the least a full
// picture costs) or blended as the renderer draws every sprite (one full-screen layer).
void BM_RenderFloorClearAndBlit(benchmark::State& state, SDL_BlendMode mode) {
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* texture = nullptr;
    if (picture && renderer) {
        auto* pixels = static_cast<std::uint8_t*>(picture->pixels);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                std::uint8_t* at = pixels + y * picture->pitch + x * 4;
                at[0] = static_cast<std::uint8_t>(x);
                at[1] = static_cast<std::uint8_t>(y);
                at[2] = static_cast<std::uint8_t>(x ^ y);
                at[3] = static_cast<std::uint8_t>(128 + (x + y) % 128);
            }
        }
        texture = SDL_CreateTextureFromSurface(renderer, picture);
    }
    if (!texture) {
        state.SkipWithError((std::string("SDL: ") + SDL_GetError()).c_str());
    } else {
        SDL_SetTextureBlendMode(texture, mode);
        for (auto _ : state) {
            SDL_SetRenderDrawColor(renderer, render::BACKGROUND.r, render::BACKGROUND.g,
                                   render::BACKGROUND.b, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        benchmark::DoNotOptimize(static_cast<std::uint8_t*>(target->pixels)[WIDTH * 2]);
        SDL_DestroyTexture(texture);
    }
    if (renderer) {
        SDL_DestroyRenderer(renderer);
    }
    SDL_FreeSurface(picture);
    SDL_FreeSurface(target);
}

// Renderer::DrawPng of `scene` at the phone's size into a temporary folder, band by band;
// `bytes` is the file's size.
void BM_RenderDrawPng(benchmark::State& state, const std::string& scene) {
    LoadedScene loaded(scene);
    render::Renderer renderer;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / fmt::format("shell-bench-png-{}", getpid());
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (scene + ".png");
    for (auto _ : state) {
        if (auto written = renderer.DrawPng(file); !written) {
            state.SkipWithError(written.Error().c_str());
            break;
        }
    }
    std::error_code error;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, error));
    std::filesystem::remove_all(folder, error);
}

BENCHMARK_CAPTURE(BM_RenderDraw, main, std::string("main"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDraw, game, std::string("game"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDraw, game_moving_camera, std::string("game"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDraw, level, std::string("game"), false, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDraw, intro, std::string("Vinheta"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFloorClearAndBlit, opaque, SDL_BLENDMODE_NONE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFloorClearAndBlit, blended, SDL_BLENDMODE_BLEND)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDrawPng, main, std::string("main"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDrawPng, game, std::string("game"))->Unit(benchmark::kMillisecond);

} // namespace
