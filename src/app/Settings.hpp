// The shell's settings outside the code, read from a TOML file (config/shell.toml).
#pragma once

#include "engine/Application.hpp"
#include "engine/Result.hpp"
#include "engine/Screen.hpp"
#include "engine/Vector.hpp"
#include "platform/admob/AdNetwork.hpp"

#include <filesystem>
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
    DeviceScreen screen;
    // [ads]: the simulated ad network.
    GoogleMobileAds::Api::AdNetworkSettings ads;
    // One line for each section or key of the file that no setting reads (a misspelt name,
    // say), naming the file and it; they are ignored.
    std::vector<std::string> warnings;

    // The settings in `file`; a missing member keeps its default. A failure names the file and
    // the problem: it cannot be read, is not TOML, or holds a value of the wrong kind.
    static engine::Result<Settings> Load(const std::filesystem::path& file);
};

} // namespace app
