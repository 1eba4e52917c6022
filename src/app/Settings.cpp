#include "app/Settings.hpp"

#include <toml++/toml.h>

namespace app {
namespace {

// Reads a string member if present; false when it holds something else.
bool Read(const toml::table& table, const char* section, const char* key, std::string& value,
          std::string& error) {
    const toml::node_view node = table[section][key];
    if (!node) {
        return true;
    }
    if (auto text = node.value<std::string>(); text && node.is_string()) {
        value = *text;
        return true;
    }
    error = std::string("[") + section + "] " + key + " must be a string";
    return false;
}

} // namespace

std::optional<Settings> Settings::Load(const std::filesystem::path& file, std::string& error) {
    toml::table table;
    try {
        table = toml::parse_file(file.string());
    } catch (const toml::parse_error& failure) {
        error = file.string() + ": " + std::string(failure.description());
        return std::nullopt;
    }
    Settings settings;
    std::string caFile;
    std::string problem;
    const bool ok =
        Read(table, "playfab", "title_id", settings.titleId, problem) &&
        Read(table, "playfab", "base_address", settings.baseAddress, problem) &&
        Read(table, "tls", "extra_ca_file", caFile, problem) &&
        Read(table, "google_play_games", "application_id", settings.googleApplicationId, problem) &&
        Read(table, "google_play_games", "web_client_id", settings.googleWebClientId, problem) &&
        Read(table, "connectivity", "probe_address", settings.probeAddress, problem);
    if (!ok) {
        error = file.string() + ": " + problem;
        return std::nullopt;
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
