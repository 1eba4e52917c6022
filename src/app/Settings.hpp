// The shell's settings outside the code, read from a TOML file (config/shell.toml).
#pragma once

#include "engine/Result.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct Settings {
    std::string titleId = "LOCAL";
    std::string baseAddress;
    std::filesystem::path extraCaFile;
    std::string googleApplicationId;
    std::string googleWebClientId;
    std::string probeAddress;
    // One line for each section or key of the file that no setting reads (a misspelt name,
    // say), naming the file and it; they are ignored.
    std::vector<std::string> warnings;

    // The settings in `file`; a missing member keeps its default. A failure names the file and
    // the problem: it cannot be read, is not TOML, or holds a value of the wrong kind.
    static engine::Result<Settings> Load(const std::filesystem::path& file);
};

} // namespace app
