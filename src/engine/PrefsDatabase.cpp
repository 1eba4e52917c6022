#include "engine/PrefsDatabase.hpp"

#include "engine/PrefsFile.hpp"

#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Long enough to outlast another program reading the file, short enough not to stall a frame.
constexpr int BUSY_TIMEOUT_MS = 100;

// Closing checkpoints the log into the main file, which must not happen to a rejected one.
void CheckpointOnClose(SQLite::Database& db, bool checkpoint) {
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint ? 0 : 1,
                      nullptr);
}

prefs_file::Stored Read(const SQLite::Column& column) {
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return column.getInt64();
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT:
        return column.getString();
    case SQLITE_BLOB:
        return prefs_file::Blob{};
    default:
        return std::monostate{};
    }
}

// The helpers below return a check's verdict; SQLite's own errors are thrown by SQLiteC++ and
// become results in the caller.

Status QuickCheck(SQLite::Database& db) {
    const std::string result = db.execAndGet("PRAGMA quick_check").getString();
    if (result != "ok") {
        return Failure{"integrity check failed: " + result};
    }
    return {};
}

// True when the database is empty and the table must be made.
Result<bool> NeedsTable(SQLite::Database& db) {
    SQLite::Statement columns(db, prefs_file::COLUMNS_SQL);
    std::vector<std::pair<std::string, int>> found;
    while (columns.executeStep()) {
        found.emplace_back(columns.getColumn(0).getString(), columns.getColumn(1).getInt());
    }
    if (found.empty()) {
        // A database holding something else is not ours to add to.
        if (db.execAndGet("SELECT count(*) FROM sqlite_schema").getInt() != 0) {
            return Failure{"wrong schema: no prefs table"};
        }
        return true;
    }
    if (!prefs_file::HasTheColumns(found)) {
        return Failure{"wrong schema: the prefs table has other columns"};
    }
    return false;
}

Result<PrefsDatabase::Values> Load(SQLite::Database& db) {
    SQLite::Statement rows(db, prefs_file::SELECT_SQL);
    PrefsDatabase::Values values;
    while (rows.executeStep()) {
        auto row = prefs_file::Decode(Read(rows.getColumn(0)), Read(rows.getColumn(1)),
                                      Read(rows.getColumn(2)));
        if (!row) {
            return Failure{row.Error()};
        }
        values.emplace(std::move(row->key), std::move(row->value));
    }
    return values;
}

void Bind(SQLite::Statement& upsert, const PlayerPrefs::Value& value) {
    const prefs_file::Encoded encoded = prefs_file::Encode(value);
    upsert.bind(2, encoded.type);
    if (const auto* integer = std::get_if<std::int64_t>(&encoded.value)) {
        upsert.bind(3, *integer);
    } else if (const auto* real = std::get_if<double>(&encoded.value)) {
        upsert.bind(3, *real);
    } else {
        upsert.bindNoCopy(3, std::get<std::reference_wrapper<const std::string>>(encoded.value));
    }
}

} // namespace

PrefsDatabase::PrefsDatabase(SQLite::Database db)
    : m_db(std::move(db)), m_upsert(m_db, prefs_file::UPSERT_SQL),
      m_erase(m_db, prefs_file::DELETE_SQL) {}

Result<PrefsDatabase::Opened> PrefsDatabase::Open(const std::filesystem::path& file, bool create) {
    const Status usable = create ? prefs_file::CreateEmpty(file) : prefs_file::CheckHeader(file);
    if (!usable) {
        return Failure{usable.Error()};
    }
    try {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX,
                            BUSY_TIMEOUT_MS);
        CheckpointOnClose(db, false);
        // Everything up to here only reads the file, so a rejected one stays as it was.
        if (Status checked = QuickCheck(db); !checked) {
            return Failure{checked.Error()};
        }
        const Result<bool> needsTable = NeedsTable(db);
        if (!needsTable) {
            return Failure{needsTable.Error()};
        }
        Result<Values> values = *needsTable ? Values{} : Load(db);
        if (!values) {
            return Failure{values.Error()};
        }
        // WAL lets a commit append to the log instead of rewriting pages in place;
        // synchronous=FULL syncs the log at each commit, so a finished Save outlives a killed
        // process and a power cut.
        db.exec("PRAGMA journal_mode=WAL");
        db.exec("PRAGMA synchronous=FULL");
        if (*needsTable) {
            db.exec(prefs_file::CREATE_SQL);
        }
        PrefsDatabase database(std::move(db));
        CheckpointOnClose(database.m_db, true);
        return Opened{std::move(database), std::move(*values)};
    } catch (const SQLite::Exception& error) {
        return Failure{error.what()};
    }
}

Status PrefsDatabase::Write(const Values& values, const std::unordered_set<std::string>& changed,
                            bool clearAll) {
    try {
        // Rolls back when it goes out of scope uncommitted.
        SQLite::Transaction transaction(m_db, SQLite::TransactionBehavior::IMMEDIATE);
        if (clearAll) {
            m_db.exec(prefs_file::CLEAR_SQL);
        }
        for (const std::string& key : changed) {
            const auto it = values.find(key);
            SQLite::Statement& statement = it == values.end() ? m_erase : m_upsert;
            statement.bindNoCopy(1, key);
            if (it != values.end()) {
                Bind(statement, it->second);
            }
            const int rc = statement.tryExecuteStep();
            statement.tryReset();
            // Bindings point into strings that may not outlive this call.
            statement.clearBindings();
            if (rc != SQLITE_DONE) {
                return Failure{m_db.getErrorMsg()};
            }
        }
        transaction.commit();
        return {};
    } catch (const SQLite::Exception& error) {
        return Failure{error.what()};
    }
}

} // namespace engine
