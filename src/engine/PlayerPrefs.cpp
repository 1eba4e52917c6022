#include "engine/PlayerPrefs.hpp"

#include "engine/Log.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fmt/format.h>
#include <fstream>
#include <sqlite3.h>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

using Values = std::unordered_map<std::string, PlayerPrefs::Value>;

// The numbers in the type column are part of the file format.
constexpr int TYPE_INT = 1;
constexpr int TYPE_FLOAT = 2;
constexpr int TYPE_STRING = 3;

// Long enough to outlast another program reading the file, short enough not to stall a frame.
constexpr int BUSY_TIMEOUT_MS = 100;

// WITHOUT ROWID keeps rows in the key's own b-tree, so a change touches one tree, not two. The
// value column has no declared type, so SQLite keeps each value's storage class as written.
constexpr const char* CREATE_SQL =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* DELETE_SQL = "DELETE FROM prefs WHERE key = ?1";

// Side files SQLite may keep next to a database; they belong to it and move with it.
constexpr const char* SIDE_SUFFIXES[] = {"-wal", "-shm", "-journal"};

std::string Quoted(const fs::path& file) {
    return fmt::format("\"{}\"", file.string());
}

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }

    // Returns an empty string on success, otherwise SQLite's message.
    std::string Prepare(sqlite3* db, const char* sql, bool persistent = false) {
        Finalize();
        if (sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &m_stmt,
                               nullptr) != SQLITE_OK) {
            return sqlite3_errmsg(db);
        }
        return {};
    }

    void Finalize() { sqlite3_finalize(std::exchange(m_stmt, nullptr)); }
    void Swap(Statement& other) { std::swap(m_stmt, other.m_stmt); }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

struct Database {
    sqlite3* db = nullptr;
    Statement upsert;
    Statement erase;

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { Close(); }

    void Close() {
        upsert.Finalize();
        erase.Finalize();
        sqlite3_close_v2(std::exchange(db, nullptr));
    }

    void Swap(Database& other) {
        std::swap(db, other.db);
        upsert.Swap(other.upsert);
        erase.Swap(other.erase);
    }
};

std::string Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return sqlite3_errmsg(db);
    }
    return {};
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

std::string QuickCheck(sqlite3* db) {
    Statement check;
    if (auto error = check.Prepare(db, "PRAGMA quick_check"); !error.empty()) {
        return error;
    }
    const int rc = sqlite3_step(check.Get());
    if (rc != SQLITE_ROW) {
        return sqlite3_errmsg(db);
    }
    if (const std::string result = ColumnText(check.Get(), 0); result != "ok") {
        return "integrity check failed: " + result;
    }
    return {};
}

// Returns an error, or sets needsTable when the database is empty and the table must be made.
std::string CheckSchema(sqlite3* db, bool& needsTable) {
    Statement columns;
    if (auto error = columns.Prepare(db, "SELECT name, pk FROM pragma_table_info('prefs')");
        !error.empty()) {
        return error;
    }
    std::vector<std::pair<std::string, int>> found;
    int rc;
    while ((rc = sqlite3_step(columns.Get())) == SQLITE_ROW) {
        found.emplace_back(ColumnText(columns.Get(), 0), sqlite3_column_int(columns.Get(), 1));
    }
    if (rc != SQLITE_DONE) {
        return sqlite3_errmsg(db);
    }
    if (found.empty()) {
        Statement objects;
        if (auto error = objects.Prepare(db, "SELECT count(*) FROM sqlite_schema");
            !error.empty()) {
            return error;
        }
        if (sqlite3_step(objects.Get()) != SQLITE_ROW) {
            return sqlite3_errmsg(db);
        }
        // A database holding something else is not ours to add to.
        if (sqlite3_column_int(objects.Get(), 0) != 0) {
            return "wrong schema: no prefs table";
        }
        needsTable = true;
        return {};
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"key", 1}, {"type", 0}, {"value", 0}};
    if (found != expected) {
        return "wrong schema: the prefs table has other columns";
    }
    return {};
}

// Returns the row's value, or nothing when the stored type and storage class do not fit.
std::optional<PlayerPrefs::Value> ReadValue(sqlite3_stmt* row) {
    const int storage = sqlite3_column_type(row, 2);
    switch (sqlite3_column_int64(row, 1)) {
    case TYPE_INT:
        if (storage == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 2);
            if (value >= INT32_MIN && value <= INT32_MAX) {
                return static_cast<int>(value);
            }
        }
        return std::nullopt;
    case TYPE_FLOAT:
        if (storage == SQLITE_FLOAT) {
            const double value = sqlite3_column_double(row, 2);
            if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
                return std::nullopt;
            }
            const auto narrowed = static_cast<float>(value);
            if (static_cast<double>(narrowed) != value) {
                return std::nullopt;
            }
            return narrowed;
        }
        if (storage == SQLITE_INTEGER) {
            const sqlite3_int64 bits = sqlite3_column_int64(row, 2);
            if (bits >= 0 && bits <= UINT32_MAX) {
                const auto value = std::bit_cast<float>(static_cast<uint32_t>(bits));
                if (std::isnan(value)) {
                    return value;
                }
            }
        }
        return std::nullopt;
    case TYPE_STRING:
        if (storage == SQLITE_TEXT) {
            return ColumnText(row, 2);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

const char* StorageName(int storage) {
    switch (storage) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real";
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "a blob";
    default:
        return "null";
    }
}

std::string LoadValues(sqlite3* db, Values& values) {
    Statement rows;
    if (auto error = rows.Prepare(db, "SELECT key, type, value FROM prefs"); !error.empty()) {
        return error;
    }
    int rc;
    while ((rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
        if (sqlite3_column_type(rows.Get(), 0) != SQLITE_TEXT ||
            sqlite3_column_type(rows.Get(), 1) != SQLITE_INTEGER) {
            return "a row has a key or type of the wrong kind";
        }
        std::string key = ColumnText(rows.Get(), 0);
        auto value = ReadValue(rows.Get());
        if (!value) {
            return fmt::format("key \"{}\" has a value its type {} does not allow ({})", key,
                               sqlite3_column_int64(rows.Get(), 1),
                               StorageName(sqlite3_column_type(rows.Get(), 2)));
        }
        values.emplace(std::move(key), std::move(*value));
    }
    if (rc != SQLITE_DONE) {
        return sqlite3_errmsg(db);
    }
    return {};
}

// SQLite resets the -wal beside a file it cannot read as a database, so such a file is turned
// away before SQLite opens it.
std::string CheckHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot read it";
    }
    char header[16] = {};
    in.read(header, sizeof header);
    if (in.gcount() == 0) {
        return {};
    }
    if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return "not an SQLite database";
    }
    return {};
}

// Opens and checks the file, then readies it for saving. Everything that could reject the file
// only reads it, so a rejected file and its side files are left exactly as they were found.
std::string Connect(const fs::path& file, bool create, Database& out, Values& values) {
    if (!create) {
        if (std::string error = CheckHeader(file); !error.empty()) {
            return error;
        }
    }
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &out.db, flags, nullptr) != SQLITE_OK) {
        std::string error = out.db ? sqlite3_errmsg(out.db) : "out of memory";
        out.Close();
        return error;
    }
    sqlite3_busy_timeout(out.db, BUSY_TIMEOUT_MS);
    // Closing checkpoints the log into the main file, which must not happen to a rejected one.
    sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool needsTable = false;
    std::string error = QuickCheck(out.db);
    if (error.empty()) {
        error = CheckSchema(out.db, needsTable);
    }
    if (error.empty() && !needsTable) {
        error = LoadValues(out.db, values);
    }
    // WAL lets a commit append to the log instead of rewriting pages in place; synchronous=FULL
    // syncs the log at each commit, so a finished Save outlives a killed process and a power cut.
    if (error.empty()) {
        error = Exec(out.db, "PRAGMA journal_mode=WAL");
    }
    if (error.empty()) {
        error = Exec(out.db, "PRAGMA synchronous=FULL");
    }
    if (error.empty() && needsTable) {
        error = Exec(out.db, CREATE_SQL);
    }
    if (error.empty()) {
        error = out.upsert.Prepare(out.db, UPSERT_SQL, true);
    }
    if (error.empty()) {
        error = out.erase.Prepare(out.db, DELETE_SQL, true);
    }
    if (error.empty()) {
        sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    if (!error.empty()) {
        out.Close();
        values.clear();
    }
    return error;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

bool TakenWithSideFiles(const fs::path& candidate) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) {
        return true;
    }
    for (const char* suffix : SIDE_SUFFIXES) {
        if (fs::exists(fs::symlink_status(WithSuffix(candidate, suffix), ec))) {
            return true;
        }
    }
    return false;
}

// Renames the file and its side files to an unused name; returns that name, or empty on failure.
fs::path MoveAside(const fs::path& file, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path base = WithSuffix(file, fmt::format(".corrupt-{}", stamp));
    fs::path aside = base;
    for (int n = 1; TakenWithSideFiles(aside); ++n) {
        aside = WithSuffix(base, fmt::format("-{}", n));
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (const char* suffix : SIDE_SUFFIXES) {
        const fs::path side = WithSuffix(file, suffix);
        if (!fs::exists(fs::symlink_status(side, ec))) {
            continue;
        }
        // A side file left behind would be read as part of the fresh database.
        fs::rename(side, WithSuffix(aside, suffix), ec);
        if (ec) {
            error = fmt::format("{} stayed behind: {}", side.string(), ec.message());
            return {};
        }
    }
    return aside;
}

class Store {
public:
    bool Open(const fs::path& file) {
        Close();
        if (file.empty()) {
            Log::Error("cannot open preferences: the file name is empty; keeping them in memory");
            m_unusable = true;
            return false;
        }
        std::error_code ec;
        const fs::file_type type = fs::status(file, ec).type();
        if (type == fs::file_type::not_found) {
            Database db;
            Values values;
            if (std::string error = Connect(file, true, db, values); !error.empty()) {
                Log::Error(fmt::format("cannot create preferences file {}: {}; keeping them in "
                                       "memory",
                                       Quoted(file), error));
                return Fail(file);
            }
            return Adopt(file, db, std::move(values));
        }
        if (type != fs::file_type::regular) {
            Log::Error(fmt::format("cannot open preferences file {}: {}; keeping them in memory",
                                   Quoted(file),
                                   ec ? ec.message() : std::string("not a regular file")));
            return Fail(file);
        }
        Database db;
        Values values;
        const std::string problem = Connect(file, false, db, values);
        if (problem.empty()) {
            return Adopt(file, db, std::move(values));
        }
        std::string moveError;
        const fs::path aside = MoveAside(file, moveError);
        if (aside.empty()) {
            Log::Error(fmt::format("preferences file {} is unusable ({}) and cannot be moved aside "
                                   "({}); left it untouched and keeping preferences in memory",
                                   Quoted(file), problem, moveError));
            return Fail(file);
        }
        if (std::string error = Connect(file, true, db, values); !error.empty()) {
            Log::Error(fmt::format("preferences file {} is unusable ({}); kept it as {} but cannot "
                                   "create a new one ({}); keeping preferences in memory",
                                   Quoted(file), problem, Quoted(aside), error));
            return Fail(file);
        }
        Log::Error(fmt::format("preferences file {} is unusable ({}); kept it as {} and started "
                               "an empty one",
                               Quoted(file), problem, Quoted(aside)));
        return Adopt(file, db, std::move(values));
    }

    void Close() {
        m_db.Close();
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

    void DeleteAll() {
        m_values.clear();
        m_changed.clear();
        m_clearAll = m_db.db != nullptr;
    }

    bool Save() {
        if (!m_db.db) {
            if (m_unusable) {
                Log::Error(fmt::format("cannot save preferences: {} could not be opened, so they "
                                       "are kept in memory only",
                                       Quoted(m_file)));
                return false;
            }
            return true;
        }
        if (m_changed.empty() && !m_clearAll) {
            return true;
        }
        if (std::string error = WriteChanges(); !error.empty()) {
            if (!sqlite3_get_autocommit(m_db.db)) {
                Exec(m_db.db, "ROLLBACK");
            }
            Log::Error(fmt::format("cannot save preferences to {}: {}", Quoted(m_file), error));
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
    bool Adopt(const fs::path& file, Database& db, Values values) {
        m_db.Swap(db);
        m_file = file;
        m_values = std::move(values);
        return true;
    }

    bool Fail(const fs::path& file) {
        m_file = file;
        m_unusable = true;
        return false;
    }

    void MarkChanged(const std::string& key) {
        if (m_db.db) {
            m_changed.insert(key);
        }
    }

    std::string WriteChanges() {
        if (auto error = Exec(m_db.db, "BEGIN IMMEDIATE"); !error.empty()) {
            return error;
        }
        if (m_clearAll) {
            if (auto error = Exec(m_db.db, "DELETE FROM prefs"); !error.empty()) {
                return error;
            }
        }
        for (const std::string& key : m_changed) {
            const auto it = m_values.find(key);
            sqlite3_stmt* stmt = it == m_values.end() ? m_db.erase.Get() : m_db.upsert.Get();
            sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (it != m_values.end()) {
                BindValue(stmt, it->second);
            }
            const int rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            // Bindings point into strings that may not outlive this call.
            sqlite3_clear_bindings(stmt);
            if (rc != SQLITE_DONE) {
                return sqlite3_errmsg(m_db.db);
            }
        }
        return Exec(m_db.db, "COMMIT");
    }

    static void BindValue(sqlite3_stmt* stmt, const PlayerPrefs::Value& value) {
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(stmt, 2, TYPE_INT);
            sqlite3_bind_int(stmt, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(stmt, 2, TYPE_FLOAT);
            // SQLite stores NaN as NULL, so a NaN keeps its exact bits as an integer instead.
            if (std::isnan(*f)) {
                sqlite3_bind_int64(stmt, 3, std::bit_cast<uint32_t>(*f));
            } else {
                sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            }
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_int(stmt, 2, TYPE_STRING);
            sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }

    Database m_db;
    fs::path m_file;
    // Set when Open could not back the store with a file, so that Save can say so.
    bool m_unusable = false;
    Values m_values;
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
    const T* typed = value ? std::get_if<T>(value) : nullptr;
    return typed ? *typed : std::move(defaultValue);
}

} // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file) {
    return CurrentStore().Open(file);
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
    return value ? std::optional<Value>(*value) : std::nullopt;
}

} // namespace engine
