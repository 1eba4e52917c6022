// The preferences file's format: the one table, how each value type is kept in its rows, the
// checks that tell a usable file from one to keep aside, creating a new file and moving an
// unusable one aside with its side files. Talking to SQLite is PrefsDatabase's part; this one only
// says what the rows mean and handles the files.
//
// Main thread only, like the store it serves. Not supported: other versions of the format (there
// is one), or repairing a file that fails a check.
#pragma once

#include "engine/PlayerPrefs.hpp"
#include "engine/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine::prefs_file {

// WITHOUT ROWID keeps rows in the key's own b-tree, so a change touches one tree, not two. The
// value column has no declared type, so SQLite keeps each value's storage class as written.
inline constexpr const char* CREATE_SQL =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
inline constexpr const char* COLUMNS_SQL = "SELECT name, pk FROM pragma_table_info('prefs')";
inline constexpr const char* SELECT_SQL = "SELECT key, type, value FROM prefs";
inline constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
inline constexpr const char* DELETE_SQL = "DELETE FROM prefs WHERE key = ?1";
inline constexpr const char* CLEAR_SQL = "DELETE FROM prefs";

// A column of a row as SQLite stored it; the alternative is its storage class (null, integer,
// real, text, blob). A blob's bytes are never needed, only that it is one.
struct Blob {};
using Stored = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// What a row holds for a value: the type number and what goes in the value column.
struct Encoded {
    std::int64_t type;
    std::variant<std::int64_t, double, std::reference_wrapper<const std::string>> value;
};

Encoded Encode(const PlayerPrefs::Value& value);

struct Row {
    std::string key;
    PlayerPrefs::Value value;
};

// The key and value of a row, or why the row is not one the store writes.
Result<Row> Decode(Stored key, const Stored& type, Stored value);

// Whether the columns of the prefs table (name and primary-key position, in table order) are the
// ones CREATE_SQL makes.
bool HasTheColumns(const std::vector<std::pair<std::string, int>>& columns);

// SQLite resets the -wal beside a file it cannot read as a database, so such a file is turned
// away before SQLite opens it. An empty file passes: SQLite makes it a new database.
Status CheckHeader(const std::filesystem::path& file);

// Creates the file, empty and readable by its owner only: it holds what stands for the device's
// credentials. SQLite gives the -wal and -shm it makes beside it the same mode.
Status CreateEmpty(const std::filesystem::path& file);

// Renames the file and its side files to a name beside it that no earlier copy uses, and returns
// that name.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& file);

} // namespace engine::prefs_file
