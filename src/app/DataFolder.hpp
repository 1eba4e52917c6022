// The folder a run keeps between launches: the persistent store, the device identifier, crash
// reports and the local backend's files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

class DataFolder {
public:
    static constexpr const char* PREFS_FILE = "prefs.sqlite";
    static constexpr const char* DEVICE_ID_FILE = "device-id";
    static constexpr const char* BACKEND_FOLDER = "backend";
    static constexpr const char* PLAYERS_FILE = "players.sqlite";

    // $XDG_DATA_HOME/shell, else ~/.local/share/shell; empty when neither can be known.
    static std::filesystem::path Default();

    // `given`, or the default when it is empty, made when missing. Empty, with `error`, when
    // there is none or it cannot be made.
    static std::optional<DataFolder> Prepare(const std::filesystem::path& given,
                                             std::string& error);

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path PrefsFile() const { return m_path / PREFS_FILE; }
    std::filesystem::path BackendFolder() const { return m_path / BACKEND_FOLDER; }

    // The identifier stored in the folder, made and stored on first use. Empty, with `error`,
    // when it can be neither read nor stored.
    std::optional<std::string> DeviceId(std::string& error) const;

private:
    explicit DataFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

} // namespace app
