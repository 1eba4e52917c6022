#include "BenchBackend.hpp"
#include "engine/Clock.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/WebRequest.hpp"
#include "platform/images/ImageDecoder.hpp"
#include "platform/images/RemoteImage.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <random>
#include <stb_image.h>
#include <stb_image_write.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 512;

enum class Format { Png, Jpeg };

// A 1024 x 512 picture with some detail (a gradient crossed by a pattern), as a banner has, as a
// PNG or as a JPEG of quality 90.
const std::string& Banner(Format format) {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                auto* pixel = &rgb[(static_cast<std::size_t>(y) * WIDTH + x) * 3];
                pixel[0] = static_cast<std::uint8_t>(x * 255 / WIDTH);
                pixel[1] = static_cast<std::uint8_t>(y * 255 / HEIGHT);
                pixel[2] = static_cast<std::uint8_t>((x * y) >> 5);
            }
        }
        return rgb;
    }();
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    static const std::string png = [&] {
        std::string bytes;
        stbi_write_png_to_func(append, &bytes, WIDTH, HEIGHT, 3, pixels.data(), WIDTH * 3);
        return bytes;
    }();
    static const std::string jpeg = [&] {
        std::string bytes;
        stbi_write_jpg_to_func(append, &bytes, WIDTH, HEIGHT, 3, pixels.data(), 90);
        return bytes;
    }();
    return format == Format::Png ? png : jpeg;
}

// The loader's decoding: the byte limit, then libpng with every checksum checked and the side
// limit read from the header (or libjpeg-turbo, corrupt data refused), into a texture of its own.
void BM_ImageDecodeChecked(benchmark::State& state, Format format) {
    const std::string& bytes = Banner(format);
    for (auto _ : state) {
        auto texture = images::ImageDecoder::Decode(bytes);
        if (!texture || (*texture)->Width != WIDTH) {
            state.SkipWithError("the banner did not decode");
            return;
        }
        benchmark::DoNotOptimize((*texture)->Pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The same bytes straight through stb_image, which checks neither checksums nor palette indexes,
// the pixels freed at once.
void BM_ImageDecodePlainStb(benchmark::State& state, Format format) {
    const std::string& bytes = Banner(format);
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                  static_cast<int>(bytes.size()), &width, &height, &channels, 4);
        if (!pixels || width != WIDTH) {
            state.SkipWithError("the banner did not decode");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK_CAPTURE(BM_ImageDecodeChecked, png, Format::Png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageDecodePlainStb, png, Format::Png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageDecodeChecked, jpeg, Format::Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageDecodePlainStb, jpeg, Format::Jpeg)->Unit(benchmark::kMillisecond);

// A banner of the local backend into one image widget, from Start until it shows: downloaded
// over loopback HTTPS (a kept connection), or read from the device cache. `frames` counts the
// frames run after Start before it showed.
void BM_BannerShown(benchmark::State& state, bool fromCache) {
    BenchBackend& backend = BenchBackend::Get();
    if (!backend.Server()) {
        state.SkipWithError(("the local backend did not start: " + backend.Error()).c_str());
        return;
    }
    auto previousSink = engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {});
    {
        engine::WebRequest::SetExtraCaFile(backend.Server()->CertificatePath());
        images::RemoteImage::SetCacheFolder(backend.Folder() / "image-cache");
        engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
        engine::Scene scene = engine::SceneManager::CreateScene("Bench");
        engine::SceneManager::SetActiveScene(scene);
        auto* image = scene.CreateGameObject("banner")->AddComponent<engine::Image>();
        auto loading = engine::Texture::Create(1, 1, engine::TextureFormat::RGBA32, false);
        const std::string address = backend.Server()->Address() + "/static/banner-vertical-1.png";
        const auto show = [&] {
            images::RemoteImage::Load(address)
                .SetLoadingPlaceholder(loading)
                .SetCached(fromCache)
                .Into(image)
                .Start();
            std::int64_t frames = 0;
            while (image->sprite && image->sprite->GetTexture() == loading) {
                runtime.RunFrame();
                ++frames;
            }
            return frames;
        };
        // Fills the cache, opens the connection and runs the first frame's Start calls.
        show();
        std::int64_t frames = 0;
        for (auto _ : state) {
            frames += show();
            // Without an error placeholder a failed load leaves no sprite at all.
            if (!image->sprite) {
                state.SkipWithError("the banner did not show");
                break;
            }
        }
        state.counters["frames"] =
            benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    }
    engine::Log::SetSink(std::move(previousSink));
}

BENCHMARK_CAPTURE(BM_BannerShown, cache, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_BannerShown, download, false)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
