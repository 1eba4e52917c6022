#include "engine/PlayerPrefs.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

// Save after changing one key, with the rest of the store unchanged; the cost should depend on
// the change, not on how many keys the store holds.
void BM_PlayerPrefsSaveOneChangedKey(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() /
                         fmt::format("prefs-bench-{}-{:08x}", getpid(), std::random_device{}());
    fs::create_directories(dir);
    if (!PlayerPrefs::Open(dir / "prefs.sqlite")) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (int i = 0; i < keys; ++i) {
        PlayerPrefs::SetString(fmt::format("key{}", i), fmt::format("value of key {}", i));
    }
    if (!PlayerPrefs::Save()) {
        state.SkipWithError("the first Save failed");
    }

    // Stepping through the keys spreads the writes over the whole table.
    int next = 0;
    int round = 0;
    for (auto _ : state) {
        PlayerPrefs::SetInt(fmt::format("key{}", next), round++);
        next = (next + 7919) % keys;
        if (!PlayerPrefs::Save()) {
            state.SkipWithError("Save failed");
            break;
        }
    }

    PlayerPrefs::Close();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_PlayerPrefsSaveOneChangedKey)->Arg(10)->Arg(1'000)->Arg(100'000);

} // namespace
