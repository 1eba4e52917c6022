// `shell prefs`: lists and edits the persistent store (prefs.sqlite) of a data folder.
#pragma once

#include "app/ShellOptions.hpp"
#include "engine/PlayerPrefs.hpp"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace app {

class PrefsCommand {
public:
    PrefsCommand(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    // The exit code: 0 done; 1 no such key (get, delete) or an unusable store; 2 a value that
    // is not of its type.
    int Run(const PrefsOptions& options, const std::filesystem::path& dataDir);

    // `text` as a value of `type` ("int", "float" or "string"); empty when it does not parse
    // whole, is out of range or is not a finite number.
    static std::optional<engine::PlayerPrefs::Value> ParseValue(const std::string& text,
                                                                const std::string& type);
    static std::string TypeName(const engine::PlayerPrefs::Value& value);
    // The shortest text that reads back as the same value.
    static std::string Text(const engine::PlayerPrefs::Value& value);

private:
    bool Open(const std::filesystem::path& file);
    int List();
    int Get(const std::string& key);
    int Set(const std::string& key, const engine::PlayerPrefs::Value& value);
    int Delete(const std::string& key);
    // Says that the key is not in the store; the exit code for it.
    int Missing(const std::string& key);
    int Save();

    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace app
