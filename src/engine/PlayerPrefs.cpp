/*
 * Keeps the preferences in one map in memory, which answers every read, and writes them to a
 * database file only on Save. The static functions all forward to a single Store. Open loads the
 * file's values into the map; Set and Delete change the map and note the key, and Save passes the
 * noted keys to the database. When no file can be used, Open returns false and the map goes on
 * working without one. Close drops whatever was not saved, so Save has to come first, and nothing
 * here takes a lock.
 */
#include "engine/PlayerPrefs.hpp"

#include "engine/Log.hpp"
#include "engine/PrefsDatabase.hpp"
#include "engine/PrefsFile.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& file) {
    return fmt::format("\"{}\"", file.string());
}

class Store {
public:
    bool Open(const fs::path& file, PlayerPrefs::IfUnusable ifUnusable) {
        // Every Open starts from an empty store, so unsaved changes of the previous file are lost
        // even if this one fails.
        Close();
        if (file.empty()) {
            Log::Error("cannot open preferences: the file name is empty; keeping them in memory");
            m_unusable = true;
            return false;
        }
        std::error_code ec;
        const fs::file_type type = fs::status(file, ec).type();
        if (type == fs::file_type::not_found) {
            auto created = PrefsDatabase::Open(file, true);
            if (!created) {
                Log::Error(fmt::format("cannot create preferences file {}: {}; keeping them in "
                                       "memory",
                                       Quoted(file), created.Error()));
                return Fail(file);
            }
            return Adopt(file, std::move(*created));
        }
        // A status query that itself failed also ends up here, which is why the message asks ec
        // first. Only a file known to be missing is created.
        if (type != fs::file_type::regular) {
            Log::Error(fmt::format("cannot open preferences file {}: {}; keeping them in memory",
                                   Quoted(file),
                                   ec ? ec.message() : std::string("not a regular file")));
            return Fail(file);
        }
        auto opened = PrefsDatabase::Open(file, false);
        if (opened) {
            return Adopt(file, std::move(*opened));
        }
        const std::string& problem = opened.Error();
        if (ifUnusable == PlayerPrefs::IfUnusable::Keep) {
            Log::Error(fmt::format("preferences file {} is unusable ({}); left it as it is",
                                   Quoted(file), problem));
            return Fail(file);
        }
        // The unusable file is renamed and not overwritten, so its contents survive. Each failure
        // from here on leaves the store in memory only.
        const auto aside = prefs_file::MoveAside(file);
        if (!aside) {
            Log::Error(fmt::format("preferences file {} is unusable ({}) and cannot be moved aside "
                                   "({}); left it untouched and keeping preferences in memory",
                                   Quoted(file), problem, aside.Error()));
            return Fail(file);
        }
        auto created = PrefsDatabase::Open(file, true);
        if (!created) {
            Log::Error(fmt::format("preferences file {} is unusable ({}); kept it as {} but cannot "
                                   "create a new one ({}); keeping preferences in memory",
                                   Quoted(file), problem, Quoted(*aside), created.Error()));
            return Fail(file);
        }
        Log::Error(fmt::format("preferences file {} is unusable ({}); kept it as {} and started "
                               "an empty one",
                               Quoted(file), problem, Quoted(*aside)));
        // Returns true although an error was logged: the store is backed by a file again, only
        // without the old values.
        return Adopt(file, std::move(*created));
    }

    void Close() {
        m_db.reset();
        m_file.clear();
        m_unusable = false;
        m_values.clear();
        m_changed.clear();
        m_clearAll = false;
    }

    void Set(const std::string& key, PlayerPrefs::Value value) {
        m_values.insert_or_assign(key, std::move(value));
        MarkChanged(key);
    }

    const PlayerPrefs::Value* Find(const std::string& key) const {
        const auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }

    void Delete(const std::string& key) {
        // A key missing from memory is missing from the file too, or about to be cleared.
        if (m_values.erase(key) != 0) {
            MarkChanged(key);
        }
    }

    // Clearing every row covers the keys noted so far, so they are forgotten; keys set later are
    // noted anew. After Set("a"), DeleteAll and Set("b"), only "b" is noted and m_clearAll is
    // true. Without a database there are no rows to clear.
    void DeleteAll() {
        m_values.clear();
        m_changed.clear();
        m_clearAll = m_db.has_value();
    }

    bool Save() {
        if (!m_db) {
            if (m_unusable) {
                Log::Error(fmt::format("cannot save preferences: {} could not be opened, so they "
                                       "are kept in memory only",
                                       Quoted(m_file)));
                return false;
            }
            // A store that was never opened, or was closed, is in memory by choice, so there is
            // nothing to report.
            return true;
        }
        if (m_changed.empty() && !m_clearAll) {
            return true;
        }
        // A noted key that is no longer in m_values is one that was deleted. On failure the notes
        // and m_clearAll are kept, so the next Save tries the same changes again.
        if (const Status written = m_db->Write(m_values, m_changed, m_clearAll); !written) {
            Log::Error(
                fmt::format("cannot save preferences to {}: {}", Quoted(m_file), written.Error()));
            return false;
        }
        m_changed.clear();
        m_clearAll = false;
        return true;
    }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(m_values.size());
        for (const auto& [key, value] : m_values) {
            keys.push_back(key);
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

private:
    // Relies on Open having called Close: the loaded values count as unchanged because m_changed
    // is empty.
    bool Adopt(const fs::path& file, PrefsDatabase::Opened opened) {
        m_db.emplace(std::move(opened.database));
        m_file = file;
        m_values = std::move(opened.values);
        return true;
    }

    // Keeps the file's name, though no database is open, for the message that Save logs.
    bool Fail(const fs::path& file) {
        m_file = file;
        m_unusable = true;
        return false;
    }

    // Without a database no Save would ever empty the set, so nothing is noted.
    void MarkChanged(const std::string& key) {
        if (m_db) {
            m_changed.insert(key);
        }
    }

    std::optional<PrefsDatabase> m_db;
    fs::path m_file;
    // Set when Open could not back the store with a file, so that Save can say so.
    bool m_unusable = false;
    PrefsDatabase::Values m_values;
    // Keys set or deleted since the last successful Save, and whether every row must go first.
    std::unordered_set<std::string> m_changed;
    bool m_clearAll = false;
};

Store& CurrentStore() {
    static Store store;
    return store;
}

template <typename T>
T GetAs(const std::string& key, T defaultValue) {
    const PlayerPrefs::Value* value = CurrentStore().Find(key);
    // The stored type must match exactly, and numbers are not converted: after SetFloat("volume",
    // 1.0f), GetInt("volume", 5) returns 5, just as for a missing key.
    const T* typed = value ? std::get_if<T>(value) : nullptr;
    return typed ? *typed : std::move(defaultValue);
}

} // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file, IfUnusable ifUnusable) {
    return CurrentStore().Open(file, ifUnusable);
}

void PlayerPrefs::Close() {
    CurrentStore().Close();
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    CurrentStore().Set(key, value);
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    CurrentStore().Set(key, value);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    CurrentStore().Set(key, value);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return GetAs<int>(key, defaultValue);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return GetAs<float>(key, defaultValue);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return GetAs<std::string>(key, defaultValue);
}

// True for a value of any type, so a getter of another type may still return its default.
bool PlayerPrefs::HasKey(const std::string& key) {
    return CurrentStore().Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    CurrentStore().Delete(key);
}

void PlayerPrefs::DeleteAll() {
    CurrentStore().DeleteAll();
}

bool PlayerPrefs::Save() {
    return CurrentStore().Save();
}

std::vector<std::string> PlayerPrefs::Keys() {
    return CurrentStore().Keys();
}

std::optional<PlayerPrefs::Value> PlayerPrefs::GetValue(const std::string& key) {
    const Value* value = CurrentStore().Find(key);
    // Returns a copy, which later changes to the store do not affect.
    return value ? std::optional<Value>(*value) : std::nullopt;
}

} // namespace engine
