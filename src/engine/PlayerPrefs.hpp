// Player preferences: a small persistent store of int, float and string values by key, kept in
// one SQLite file.
//
// Main thread only: the store is process-wide and takes no locks. Values live in memory and every
// Set, Get and Delete is immediate; only Save writes, and only the keys changed since the last
// successful Save. Before Open (and after Close) the store works in memory and Save writes nothing.
// Not supported: other value types, several processes writing one file at once, or calls from
// other threads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class PlayerPrefs {
public:
    using Value = std::variant<int, float, std::string>;

    // What Open does with a file it cannot use: keep it aside under a new name and start an
    // empty one, or leave it exactly as it is (for commands that only inspect or edit a store).
    enum class IfUnusable { MoveAside, Keep };

    // Loads the file, creating it (for its owner only) if missing; values held before are
    // dropped, unsaved ones lost. Returns true when a usable file backs the store; false when it
    // runs in memory, where every Save fails.
    static bool Open(const std::filesystem::path& file,
                     IfUnusable ifUnusable = IfUnusable::MoveAside);
    // Drops every value without saving and returns to the in-memory store.
    static void Close();

    // Setting a key that holds another type replaces both value and type.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    // A missing key or one of another type gives the default; nothing is converted.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the changes since the last successful Save in one transaction; once it returns true
    // they survive the process being killed. On failure the changes are kept for the next Save.
    static bool Save();

    // Every key in byte order, and a key's value whatever its type, for listing the store.
    static std::vector<std::string> Keys();
    static std::optional<Value> GetValue(const std::string& key);
};

} // namespace engine
