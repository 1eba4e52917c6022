#include "app/DataFolder.hpp"

#include "engine/SystemInfo.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace app {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::filesystem::path DataFolder::Default() {
    // As the XDG base directory rules say, a relative XDG_DATA_HOME is ignored.
    const std::filesystem::path xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) {
        return xdg / "shell";
    }
    const std::string home = Environment("HOME");
    if (!home.empty()) {
        return std::filesystem::path(home) / ".local" / "share" / "shell";
    }
    return {};
}

std::optional<DataFolder> DataFolder::Prepare(const std::filesystem::path& given,
                                              std::string& error) {
    const std::filesystem::path path = given.empty() ? Default() : given;
    if (path.empty()) {
        error = "there is no data folder: set --data-dir, XDG_DATA_HOME or HOME";
        return std::nullopt;
    }
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    if (failure || !std::filesystem::is_directory(path)) {
        error = "cannot make the data folder " + path.string() + ": " +
                (failure ? failure.message() : "it is not a folder");
        return std::nullopt;
    }
    return DataFolder(path);
}

std::optional<std::string> DataFolder::DeviceId(std::string& error) const {
    const std::filesystem::path file = m_path / DEVICE_ID_FILE;
    if (std::ifstream in(file); in) {
        std::string line;
        std::getline(in, line);
        if (std::string id = Trimmed(line); !id.empty()) {
            return id;
        }
    }
    // Written aside and renamed, so that a reader never finds half an identifier.
    const std::string id = engine::SystemInfo::NewIdentifier();
    const std::filesystem::path partial = m_path / (std::string(DEVICE_ID_FILE) + ".new");
    {
        std::ofstream out(partial, std::ios::trunc);
        out << id << '\n';
        if (!out.flush()) {
            error = "cannot write " + partial.string();
            return std::nullopt;
        }
    }
    std::error_code failure;
    std::filesystem::rename(partial, file, failure);
    if (failure) {
        error = "cannot write " + file.string() + ": " + failure.message();
        return std::nullopt;
    }
    return id;
}

} // namespace app
