// The preferences store's connection to its SQLite file: opened and checked without writing to
// it, then readied for saving (WAL, synchronous=FULL, statements prepared once), and each Save's
// changes written in one transaction. SQLite's errors come back as results with its message.
//
// Main thread only: the connection is opened without SQLite's own mutex. Not supported: sharing
// the connection, or several processes writing the file at once (a Save fails after a short wait
// while another one holds the write lock).
#pragma once

#include "engine/PlayerPrefs.hpp"
#include "engine/Result.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class PrefsDatabase {
public:
    using Values = std::unordered_map<std::string, PlayerPrefs::Value>;
    struct Opened;

    // Opens the file and reads its values; with `create`, makes the file first, which must not
    // exist. A file that fails a check is left exactly as it was found, side files included.
    static Result<Opened> Open(const std::filesystem::path& file, bool create);

    // In one transaction: every row goes first when `clearAll`, then each key in `changed` is
    // written with its value in `values`, or deleted when it has none there. A failure writes
    // nothing.
    Status Write(const Values& values, const std::unordered_set<std::string>& changed,
                 bool clearAll);

private:
    explicit PrefsDatabase(SQLite::Database db);

    // Declared first so that the statements are finalized before the connection closes.
    SQLite::Database m_db;
    SQLite::Statement m_upsert;
    SQLite::Statement m_erase;
};

struct PrefsDatabase::Opened {
    PrefsDatabase database;
    Values values;
};

} // namespace engine
