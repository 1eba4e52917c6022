// The shell's settings outside the code, read from a TOML file (config/shell.toml).
#pragma once

#include "engine/Application.hpp"
#include "engine/Result.hpp"
#include "engine/Screen.hpp"
#include "engine/Vector.hpp"
#include "platform/admob/AdNetwork.hpp"

#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The phone a run pretends to be.
struct DeviceScreen {
    int width = 1080;
    int height = 2340;
    float dpi = 440;
    std::optional<engine::Rect> safeArea; // empty: the whole screen
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;

    // The largest screen the renderer draws, for every way a size is given. SDL's software
    // drawing keeps a picture's size in bytes in an int and crashes once it passes 2 GiB (at
    // 23200x23200); 64 megapixels keeps one picture at 256 MiB.
    static constexpr int MAX_SIDE = 16384;
    static constexpr std::int64_t MAX_PIXELS = std::int64_t{64} << 20;
    // The density's range, far beyond any phone's either way; a dp is dpi / 160 pixels.
    static constexpr float MIN_DPI = 1;
    static constexpr float MAX_DPI = 10'000;

    static bool Drawable(double width, double height) {
        return width >= 1 && height >= 1 && width <= MAX_SIDE && height <= MAX_SIDE &&
               width * height <= static_cast<double>(MAX_PIXELS);
    }
    // What error lines say of the limits above.
    static std::string SizeLimits() {
        return fmt::format("from 1 to {} pixels a side and from 1 to {} pixels in all", MAX_SIDE,
                           MAX_PIXELS);
    }
    static std::string DpiLimits() { return fmt::format("from {} to {}", MIN_DPI, MAX_DPI); }

    // Whether the safe area, if any, lies within the screen.
    bool SafeAreaFits() const {
        return !safeArea || (safeArea->x >= 0 && safeArea->y >= 0 &&
                             safeArea->x + safeArea->width <= static_cast<float>(width) &&
                             safeArea->y + safeArea->height <= static_cast<float>(height));
    }

    // Portrait when at least as tall as wide, else landscape (left).
    static engine::ScreenOrientation OrientationOf(int width, int height) {
        return height >= width ? engine::ScreenOrientation::Portrait
                               : engine::ScreenOrientation::LandscapeLeft;
    }
};

struct Settings {
    std::string titleId = "LOCAL";
    std::string baseAddress;
    std::filesystem::path extraCaFile;
    std::string googleApplicationId;
    std::string googleWebClientId;
    std::string probeAddress;
    // The avatar's placeholder picture; empty: the backend's own /static/avatar.png.
    std::string avatarPlaceholderAddress;
    // [clock]: the date and time a run on the simulated clock starts at, `YYYY-MM-DDTHH:MM:SSZ`:
    // the embedded backend's clock stands there, so that the dates it stamps repeat.
    std::string simulatedStart = "2026-01-01T00:00:00Z";
    DeviceScreen screen;
    // [ads]: the simulated ad network.
    GoogleMobileAds::Api::AdNetworkSettings ads;
    // One line for each section or key of the file that no setting reads (a misspelt name,
    // say), naming the file and it; they are ignored.
    std::vector<std::string> warnings;

    // The settings in `file`; a missing member keeps its default. A failure names the file and
    // the problem: it cannot be read, is not TOML, or holds a value of the wrong kind.
    static engine::Result<Settings> Load(const std::filesystem::path& file);
    // The same for the text of such a file, named `name` in failures.
    static engine::Result<Settings> Parse(const std::string& text, const std::string& name);
};

} // namespace app
