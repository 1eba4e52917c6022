#include "app/Settings.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <toml++/toml.h>

namespace app {
namespace {

struct Member {
    std::string_view section;
    std::string_view key;
    std::string Settings::*text = nullptr; // null: the CA file, read as a path
};

constexpr std::array MEMBERS = {
    Member{"playfab", "title_id", &Settings::titleId},
    Member{"playfab", "base_address", &Settings::baseAddress},
    Member{"tls", "extra_ca_file"},
    Member{"google_play_games", "application_id", &Settings::googleApplicationId},
    Member{"google_play_games", "web_client_id", &Settings::googleWebClientId},
    Member{"connectivity", "probe_address", &Settings::probeAddress},
};

bool IsKnown(std::string_view section, std::string_view key) {
    return std::any_of(MEMBERS.begin(), MEMBERS.end(), [&](const Member& member) {
        return member.section == section && (key.empty() || member.key == key);
    });
}

// What the file holds that no member reads, in the file's order; a known section that is no
// table is a failure.
engine::Result<std::vector<std::string>> Unknown(const toml::table& table,
                                                 const std::string& file) {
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
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> warnings;
    for (auto& [line, text] : found) {
        warnings.push_back(std::move(text));
    }
    return warnings;
}

} // namespace

engine::Result<Settings> Settings::Load(const std::filesystem::path& file) {
    toml::table table;
    try {
        table = toml::parse_file(file.string());
    } catch (const toml::parse_error& failure) {
        return engine::Failure{file.string() + ": " + std::string(failure.description())};
    }
    auto unknown = Unknown(table, file.string());
    if (!unknown) {
        return engine::Failure{unknown.Error()};
    }
    Settings settings;
    settings.warnings = std::move(*unknown);
    std::string caFile;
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
    // A relative CA file is relative to the settings file.
    if (!caFile.empty()) {
        settings.extraCaFile = std::filesystem::path(caFile).is_absolute()
                                   ? std::filesystem::path(caFile)
                                   : file.parent_path() / caFile;
    }
    return settings;
}

} // namespace app
