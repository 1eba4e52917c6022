// What the settings file and the device table read alike: the TOML file itself, and a section
// that describes a phone (the settings' [screen], each device of the table).
#pragma once

#include "app/Settings.hpp"
#include "engine/Result.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <toml++/toml.h>

namespace app {

inline constexpr std::array<std::string_view, 5> SCREEN_KEYS = {"width", "height", "dpi",
                                                                "safe_area", "platform"};

// The file's table; a failure names the file, and says so when it is a folder (which would read
// as an empty file): "FILE is a folder, not a KIND".
engine::Result<toml::table> ReadTomlFile(const std::filesystem::path& file, std::string_view kind);

// What `section` gives replaces that member of `screen`. A failure reads "WHERE KEY must be ...".
engine::Status ReadScreenSection(toml::node_view<const toml::node> section,
                                 const std::string& where, DeviceScreen& screen);

} // namespace app
