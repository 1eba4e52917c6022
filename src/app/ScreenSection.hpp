// How a TOML section describes a phone: the settings' [screen] and each device of the device
// table read alike.
#pragma once

#include "app/Settings.hpp"
#include "engine/Result.hpp"

#include <array>
#include <string>
#include <string_view>
#include <toml++/toml.h>

namespace app {

inline constexpr std::array<std::string_view, 5> SCREEN_KEYS = {"width", "height", "dpi",
                                                                "safe_area", "platform"};

// What `section` gives replaces that member of `screen`. A failure reads "WHERE KEY must be ...".
engine::Status ReadScreenSection(toml::node_view<const toml::node> section,
                                 const std::string& where, DeviceScreen& screen);

} // namespace app
