/*
 * Turns TOML text into a Settings value, or into a failure that names the source and the problem.
 * Load and Parse differ in where the text comes from; both pass the parsed table to FromTable.
 * That first lists the names nothing reads, then fills the string members, the screen and the ads,
 * and last resolves the CA file's path. The first problem ends the work, so a caller gets a
 * complete Settings or none. The known [screen] and [ads] keys are listed apart from the code that
 * reads them, so a new key there needs both places.
 */
#include "app/Settings.hpp"

#include "app/ScreenSection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <string_view>
#include <system_error>
#include <toml++/toml.h>
#include <utility>

namespace app {
namespace {

// Ties one string setting's place in the TOML to the Settings field it fills.
struct Member {
    std::string_view section;
    std::string_view key;
    std::string Settings::*text = nullptr; // null: the CA file, read as a path
};

// Both IsKnown and the loop in FromTable run off this table, so a string setting added here is
// accepted and read with no further code.
constexpr std::array MEMBERS = {
    Member{"playfab", "title_id", &Settings::titleId},
    Member{"playfab", "base_address", &Settings::baseAddress},
    Member{"tls", "extra_ca_file"},
    Member{"google_play_games", "application_id", &Settings::googleApplicationId},
    Member{"google_play_games", "web_client_id", &Settings::googleWebClientId},
    Member{"connectivity", "probe_address", &Settings::probeAddress},
    Member{"avatar", "placeholder_address", &Settings::avatarPlaceholderAddress},
    Member{"clock", "simulated_start", &Settings::simulatedStart},
};

constexpr std::string_view SCREEN = "screen";

constexpr std::string_view ADS = "ads";
// IsKnown checks against this list while ReadAds looks keys up by its own literals. A key handled
// there but left out here would take effect and still be reported as ignored.
constexpr std::array<std::string_view, 6> ADS_KEYS = {"fill_rate",     "load_delay",  "watch_time",
                                                      "reward_amount", "reward_type", "seed"};

// An empty `key` asks about the section itself: ("tls", "") is known, ("tls", "ca") is not.
bool IsKnown(std::string_view section, std::string_view key) {
    if (section == SCREEN) {
        return key.empty() ||
               std::find(SCREEN_KEYS.begin(), SCREEN_KEYS.end(), key) != SCREEN_KEYS.end();
    }
    if (section == ADS) {
        return key.empty() || std::find(ADS_KEYS.begin(), ADS_KEYS.end(), key) != ADS_KEYS.end();
    }
    return std::any_of(MEMBERS.begin(), MEMBERS.end(), [&](const Member& member) {
        return member.section == section && (key.empty() || member.key == key);
    });
}

} // namespace

// `kind` is used just to word the message about a folder.
engine::Result<toml::table> ReadTomlFile(const std::filesystem::path& file, std::string_view kind) {
    // The overload with an error code does not throw. A missing file gives false here and goes on
    // to the parser, whose exception becomes the failure below.
    if (std::error_code error; std::filesystem::is_directory(file, error)) {
        return engine::Failure{file.string() + " is a folder, not a " + std::string(kind)};
    }
    try {
        return toml::parse_file(file.string());
    } catch (const toml::parse_error& failure) {
        return engine::Failure{file.string() + ": " + std::string(failure.description())};
    }
}

// Writes just the fields the section gives, so what the caller put in `screen` serves as the
// defaults; a missing section changes nothing. After a failure, fields read before the bad one are
// already overwritten, so the caller must drop `screen` then, as FromTable does.
engine::Status ReadScreenSection(toml::node_view<const toml::node> section,
                                 const std::string& where, DeviceScreen& screen) {
    const auto problem = [&where](std::string_view key, std::string_view what) {
        return engine::Failure{where + " " + std::string(key) + " must be " + std::string(what)};
    };
    for (auto [key, size] : {std::pair{"width", &screen.width}, {"height", &screen.height}}) {
        if (const toml::node_view node = section[key]) {
            // The exact read takes a TOML integer alone, so 1080.0 is refused rather than
            // converted. The range is checked in 64 bits, before the cast to int could cut the
            // value.
            const std::optional<std::int64_t> value = node.value_exact<std::int64_t>();
            if (!value || *value < 1 || *value > DeviceScreen::MAX_SIDE) {
                return problem(key, fmt::format("a whole number of pixels from 1 to {}",
                                                DeviceScreen::MAX_SIDE));
            }
            *size = static_cast<int>(*value);
        }
    }
    // Tested once both sides are settled, because the file may give one and leave the other at its
    // default. Two sides can pass alone and fail together: 16384x16384 is 268435456 pixels, above
    // the 67108864 allowed.
    if (!DeviceScreen::Drawable(screen.width, screen.height)) {
        return problem("width and height",
                       fmt::format("a screen {}, not {}x{}", DeviceScreen::SizeLimits(),
                                   screen.width, screen.height));
    }
    if (const toml::node_view node = section["dpi"]) {
        // This read also converts integers, so both 440 and 440.5 work; is_number keeps out other
        // kinds of value.
        const std::optional<double> value = node.value<double>();
        // TOML has a nan literal, and nan fails every comparison. The negated >= therefore refuses
        // it, where a plain < would let it through.
        if (!node.is_number() || !value || !(*value >= DeviceScreen::MIN_DPI) ||
            *value > DeviceScreen::MAX_DPI) {
            return problem("dpi", "a number " + DeviceScreen::DpiLimits());
        }
        screen.dpi = static_cast<float>(*value);
    }
    if (const toml::node_view node = section["safe_area"]) {
        const toml::array* array = node.as_array();
        std::array<float, 4> values{};
        // `good` ends the loop at the first bad item, and a value that is no array of four never
        // enters it, so `array` is not dereferenced when null.
        bool good = array && array->size() == values.size();
        for (std::size_t i = 0; good && i < values.size(); ++i) {
            const toml::node& item = *array->get(i);
            const std::optional<double> value = item.value<double>();
            // The first two items, x and y, may be negative; width and height may not. [0, 0,
            // 1080, -5] fails at i = 3.
            good = item.is_number() && value && std::isfinite(*value) && (i < 2 || *value >= 0);
            values[i] = good ? static_cast<float>(*value) : 0;
        }
        if (!good) {
            return problem("safe_area", "[x, y, width, height] in pixels");
        }
        screen.safeArea = engine::Rect{values[0], values[1], values[2], values[3]};
    }
    if (const toml::node_view node = section["platform"]) {
        const std::optional<std::string_view> value = node.value<std::string_view>();
        // The comparison is exact, so "Android" is refused.
        if (!value || (*value != "android" && *value != "desktop")) {
            return problem("platform", "\"android\" or \"desktop\"");
        }
        screen.platform = *value == "android" ? engine::RuntimePlatform::Android
                                              : engine::RuntimePlatform::LinuxPlayer;
    }
    return {};
}

namespace {

// [ads]: what is given replaces the default.
engine::Status ReadAds(const toml::table& table, const std::string& file,
                       GoogleMobileAds::Api::AdNetworkSettings& ads) {
    const toml::node_view section = table[ADS];
    const auto problem = [&file](std::string_view key, std::string_view what) {
        return engine::Failure{file + ": [ads] " + std::string(key) + " must be " +
                               std::string(what)};
    };
    // Each row's `what` states its `max` in words; change the two together.
    const struct {
        const char* key;
        double* value;
        double max;
        const char* what;
    } numbers[] = {
        {"fill_rate", &ads.fillRate, 1, "a number from 0 to 1"},
        {"load_delay", &ads.loadDelaySeconds, 86'400, "a number of seconds from 0 to 86400"},
        {"watch_time", &ads.watchSeconds, 86'400, "a number of seconds from 0 to 86400"},
    };
    for (const auto& number : numbers) {
        if (const toml::node_view node = section[number.key]) {
            const std::optional<double> value = node.value<double>();
            // Written as a negated range so that nan is refused as well.
            if (!node.is_number() || !value || !(*value >= 0 && *value <= number.max)) {
                return problem(number.key, number.what);
            }
            *number.value = *value;
        }
    }
    if (const toml::node_view node = section["reward_amount"]) {
        const std::optional<std::int64_t> value = node.value_exact<std::int64_t>();
        if (!value || *value < 1 || *value > 1'000'000) {
            return problem("reward_amount", "a whole number from 1 to 1000000");
        }
        ads.rewardAmount = static_cast<double>(*value);
    }
    if (const toml::node_view node = section["reward_type"]) {
        const std::optional<std::string> value = node.value_exact<std::string>();
        if (!value || value->empty()) {
            return problem("reward_type", "a text that is not empty");
        }
        ads.rewardType = *value;
    }
    if (const toml::node_view node = section["seed"]) {
        const std::optional<std::int64_t> value = node.value_exact<std::int64_t>();
        // Checked before the cast, which would wrap 4294967296 to 0.
        if (!value || *value < 0 || *value > 0xFFFF'FFFF) {
            return problem("seed", "a whole number from 0 to 4294967295");
        }
        ads.seed = static_cast<std::uint32_t>(*value);
    }
    return {};
}

// What the file holds that no member reads, in the file's order; a known section that is no
// table is a failure.
engine::Result<std::vector<std::string>> Unknown(const toml::table& table,
                                                 const std::string& file) {
    // A TOML table iterates in the order of its keys, not of the file, so each message is kept
    // with its source line for the sort below.
    std::vector<std::pair<toml::source_index, std::string>> found;
    for (const auto& [name, node] : table) {
        const std::string_view section = name.str();
        if (!IsKnown(section, {})) {
            found.emplace_back(name.source().begin.line,
                               file + ": unknown " + (node.is_table() ? "section [" : "key \"") +
                                   std::string(section) + (node.is_table() ? "]" : "\"") +
                                   ", ignored");
            continue;
        }
        // `screen = 5` ends here. Without this check the readers would find no keys in it and
        // quietly keep the defaults.
        const toml::table* members = node.as_table();
        if (!members) {
            return engine::Failure{file + ": " + std::string(section) + " must be a section"};
        }
        for (const auto& [key, value] : *members) {
            if (!IsKnown(section, key.str())) {
                found.emplace_back(key.source().begin.line,
                                   file + ": unknown key \"" + std::string(key.str()) + "\" in [" +
                                       std::string(section) + "], ignored");
            }
        }
    }
    // Stable, so that names sharing a line, as in an inline table, stay in the table's order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> warnings;
    for (auto& [line, text] : found) {
        warnings.push_back(std::move(text));
    }
    return warnings;
}

// The settings in a TOML table read from `file` (or a text of that name).
engine::Result<Settings> FromTable(const toml::table& table, const std::filesystem::path& file) {
    // Comes first because it also makes sure that the known sections present are tables, which the
    // lookups below count on.
    auto unknown = Unknown(table, file.string());
    if (!unknown) {
        return engine::Failure{unknown.Error()};
    }
    Settings settings;
    settings.warnings = std::move(*unknown);
    std::string caFile;
    // The CA file has no field pointer, so its text lands in the local `caFile` until its folder
    // is known.
    for (const Member& member : MEMBERS) {
        const toml::node_view node = table[member.section][member.key];
        if (!node) {
            continue;
        }
        if (!node.is_string()) {
            return engine::Failure{file.string() + ": [" + std::string(member.section) + "] " +
                                   std::string(member.key) + " must be a string"};
        }
        (member.text ? settings.*member.text : caFile) = **node.as_string();
    }
    // settings.screen still holds DeviceScreen's defaults here, which stay wherever the section is
    // silent.
    if (auto screen =
            ReadScreenSection(table[SCREEN], file.string() + ": [screen]", settings.screen);
        !screen) {
        return engine::Failure{screen.Error()};
    }
    if (auto ads = ReadAds(table, file.string(), settings.ads); !ads) {
        return engine::Failure{ads.Error()};
    }
    // A relative CA file is relative to the settings file.
    if (!caFile.empty()) {
        // With config/shell.toml, "ca.pem" becomes config/ca.pem. For a text given to Parse, the
        // folder is the one in its name, if it has one.
        settings.extraCaFile = std::filesystem::path(caFile).is_absolute()
                                   ? std::filesystem::path(caFile)
                                   : file.parent_path() / caFile;
    }
    return settings;
}

} // namespace

engine::Result<Settings> Settings::Load(const std::filesystem::path& file) {
    auto read = ReadTomlFile(file, "settings file");
    if (!read) {
        return engine::Failure{read.Error()};
    }
    return FromTable(*read, file);
}

// `name` stands in for the file's path, both in failures and as the base of a relative CA file.
engine::Result<Settings> Settings::Parse(const std::string& text, const std::string& name) {
    try {
        return FromTable(toml::parse(text, name), name);
    } catch (const toml::parse_error& failure) {
        return engine::Failure{name + ": " + std::string(failure.description())};
    }
}

} // namespace app
