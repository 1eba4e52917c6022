// The shell's settings outside the code, read from a TOML file (config/shell.toml).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct Settings {
    std::string titleId = "LOCAL";
    std::string baseAddress;
    std::filesystem::path extraCaFile;
    std::string googleApplicationId;
    std::string googleWebClientId;
    std::string probeAddress;

    // The settings in `file`; a missing member keeps its default. Null, with `error` naming the
    // file and the problem, when the file cannot be read or holds a value of the wrong kind.
    static std::optional<Settings> Load(const std::filesystem::path& file, std::string& error);
};

} // namespace app
