// The folder a run keeps between launches: the persistent store, the device identifier, crash
// reports, the cache of downloaded images and the local backend's files. The device identifier
// is the anonymous login's credential, so the folders this makes are the user's alone (0700) and
// so is the identifier's file (0600).
#pragma once

#include "engine/Result.hpp"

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
    static constexpr const char* IMAGE_CACHE_FOLDER = "image-cache";

    // $XDG_DATA_HOME/shell, else ~/.local/share/shell; empty when neither can be known.
    static std::filesystem::path Default();

    // `given`, or the default when it is empty, made (with any missing parents) when missing.
    // Fails when there is none or it cannot be made.
    static engine::Result<DataFolder> Prepare(const std::filesystem::path& given);

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path PrefsFile() const { return m_path / PREFS_FILE; }
    std::filesystem::path BackendFolder() const { return m_path / BACKEND_FOLDER; }
    // Set when the folder already existed with rights for other users: what to tell the user.
    const std::optional<std::string>& Warning() const { return m_warning; }

    // The identifier stored in the folder, made and stored on first use. Fails when it can be
    // neither read nor stored.
    engine::Result<std::string> DeviceId() const;

    // Makes `path` and its missing parents for the user alone; an existing folder is kept as it
    // is. Fails naming the folder that could not be made.
    static engine::Status MakePrivateFolder(const std::filesystem::path& path);

private:
    explicit DataFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
    std::optional<std::string> m_warning;
};

} // namespace app
