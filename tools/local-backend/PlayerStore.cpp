/*
 * Keeps the players in one SQLite connection, which Open creates, checks for its format version
 * and hands to the store. Each later call takes the one mutex, builds its statements on the spot
 * and reads or writes rows; helpers whose names end in Locked expect the mutex to be held already,
 * since it cannot be taken twice by one thread. Calls that write several dependent rows wrap them
 * in a transaction that rolls back unless commit is reached. SQLite errors leave these calls as
 * exceptions; only Open turns them into an error text.
 */
#include "local-backend/PlayerStore.hpp"

#include "local-backend/Crypto.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>
#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <stdexcept>

namespace local_backend {
namespace {

// Must equal the user_version set at the end of SCHEMA_SQL: Open compares the two, and a mismatch
// would make it refuse, on the second run, a file it had created itself.
constexpr std::int64_t SCHEMA_VERSION = 1;

// Times are whole seconds since the Unix epoch, as on the wire.
constexpr const char* SCHEMA_SQL = R"(
CREATE TABLE players(
    playfab_id TEXT PRIMARY KEY NOT NULL,
    entity_id TEXT NOT NULL UNIQUE,
    origination TEXT NOT NULL,
    created INTEGER NOT NULL,
    first_login INTEGER,
    last_login INTEGER,
    display_name TEXT,
    display_key TEXT UNIQUE,
    google_id TEXT UNIQUE,
    google_name TEXT);
CREATE TABLE custom_ids(
    custom_id TEXT PRIMARY KEY NOT NULL,
    playfab_id TEXT NOT NULL REFERENCES players(playfab_id));
CREATE INDEX custom_ids_by_player ON custom_ids(playfab_id);
CREATE TABLE balances(
    playfab_id TEXT NOT NULL REFERENCES players(playfab_id),
    code TEXT NOT NULL,
    balance INTEGER NOT NULL,
    PRIMARY KEY(playfab_id, code)) WITHOUT ROWID;
CREATE TABLE tickets(
    ticket_hash TEXT PRIMARY KEY NOT NULL,
    playfab_id TEXT NOT NULL REFERENCES players(playfab_id),
    expires INTEGER NOT NULL) WITHOUT ROWID;
PRAGMA user_version = 1;
)";

// ReadPlayer picks these columns by position, so a change of order or number here must be made
// there too.
constexpr const char* FIND_PLAYER_SQL =
    "SELECT playfab_id, entity_id, origination, created, first_login, last_login, display_name, "
    "google_id, google_name FROM players WHERE playfab_id = ?1";

// Columns count from 0, whereas the ?1, ?2 parameters of the statements count from 1.
std::string Text(const SQLite::Statement& row, int column) {
    return row.getColumn(column).getString();
}

std::int64_t Int(const SQLite::Statement& row, int column) {
    return row.getColumn(column).getInt64();
}

std::optional<std::string> OptionalText(const SQLite::Statement& row, int column) {
    if (row.isColumnNull(column)) {
        return std::nullopt;
    }
    return Text(row, column);
}

// The NULL check has to come first: SQLite converts a NULL to 0 when asked for an integer, which
// would turn "no login yet" into a login in 1970.
std::optional<std::int64_t> OptionalInt(const SQLite::Statement& row, int column) {
    if (row.isColumnNull(column)) {
        return std::nullopt;
    }
    return Int(row, column);
}

// Expects a row of FIND_PLAYER_SQL and fills only what that row holds; customIds and balances live
// in other tables and are added by FindLocked.
PlayerRecord ReadPlayer(const SQLite::Statement& row) {
    PlayerRecord player;
    player.playFabId = Text(row, 0);
    player.entityId = Text(row, 1);
    player.origination = Text(row, 2);
    player.created = FromUnixSeconds(Int(row, 3));
    if (const auto first = OptionalInt(row, 4)) {
        player.firstLogin = FromUnixSeconds(*first);
    }
    if (const auto last = OptionalInt(row, 5)) {
        player.lastLogin = FromUnixSeconds(*last);
    }
    player.displayName = OptionalText(row, 6);
    // The id alone decides whether the player has a Google identity; a missing name becomes an
    // empty one.
    if (const auto googleId = OptionalText(row, 7)) {
        player.google = GoogleIdentity{*googleId, OptionalText(row, 8).value_or("")};
    }
    return player;
}

// The balance column holds 64-bit integers while the program works with 32-bit ones. A value out
// of range stops at the nearest limit instead of wrapping: 2147483650 gives 2147483647, and
// -3000000000 gives -2147483648.
std::int32_t Saturate(std::int64_t value) {
    using Limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

} // namespace

std::unique_ptr<PlayerStore> PlayerStore::Open(const std::optional<std::filesystem::path>& file,
                                               IdMaker& ids, std::string& error) {
    // SQLite takes the name ":memory:" as a request for a private database that vanishes with the
    // connection.
    const std::string name = file ? file->string() : ":memory:";
    // A bare file name has an empty parent path and means the current folder, so there is nothing
    // to check. For the rest, a missing folder gets a clearer message than SQLite's own failure to
    // open.
    if (file && !file->parent_path().empty()) {
        std::error_code code;
        if (!std::filesystem::is_directory(file->parent_path(), code)) {
            error = fmt::format("cannot use data file {}: its folder does not exist", name);
            return nullptr;
        }
    }
    try {
        // NOMUTEX turns off SQLite's own locking of the connection, so m_mutex is what keeps two
        // threads from using it at once.
        auto db = std::make_unique<SQLite::Database>(
            name, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        // SQLite enforces REFERENCES only when asked, per connection, and ignores this setting
        // inside a transaction, hence its place before the schema's.
        db->exec("PRAGMA foreign_keys = ON");
        // A database that has just been created reports 0, which is how a new file is told from
        // one that already has the tables.
        const std::int64_t found = db->execAndGet("PRAGMA user_version").getInt64();
        if (found == 0) {
            // Tables and version number are committed together. If this is interrupted, the file
            // still reads as version 0 without tables, and the next Open can start over.
            SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::IMMEDIATE);
            db->exec(SCHEMA_SQL);
            transaction.commit();
        } else if (found != SCHEMA_VERSION) {
            error = fmt::format("data file {} has format version {}, which this program does not "
                                "know",
                                name, found);
            return nullptr;
        }
        // The constructor is private, out of reach of std::make_unique.
        return std::unique_ptr<PlayerStore>(new PlayerStore(std::move(db), ids));
    } catch (const std::exception& failure) {
        error = fmt::format("cannot use data file {}: {}", name, failure.what());
        return nullptr;
    }
}

PlayerStore::PlayerStore(std::unique_ptr<SQLite::Database> db, IdMaker& ids)
    : m_db(std::move(db)), m_ids(ids) {}

// Defined here because the header only declares SQLite::Database, and destroying the unique_ptr
// needs the full type.
PlayerStore::~PlayerStore() = default;

// The caller holds m_mutex and an open transaction, so that the player, the balances and the link
// the caller adds next appear together or not at all.
std::string PlayerStore::CreatePlayerLocked(const std::string& origination, const Balances& initial,
                                            TimePoint now) {
    // Ids are random; a clash with an existing one is astronomically rare but cheap to retry.
    std::string playFabId;
    while (true) {
        playFabId = m_ids.UpperHex(8, "player " + origination);
        SQLite::Statement taken(*m_db, "SELECT 1 FROM players WHERE playfab_id = ?1");
        SQLite::bind(taken, playFabId);
        if (!taken.executeStep()) {
            break;
        }
    }
    // The display key and Google id start as NULL. Their UNIQUE constraints allow many NULLs, so
    // players without a name or a Google account do not clash.
    SQLite::Statement insert(*m_db, "INSERT INTO players(playfab_id, entity_id, origination, "
                                    "created) VALUES(?1, ?2, ?3, ?4)");
    SQLite::bind(insert, playFabId, m_ids.UpperHex(8, "entity " + origination), origination,
                 ToUnixSeconds(now));
    insert.exec();
    // The player's row has to exist by now, as each balance refers to it by foreign key.
    for (const auto& [code, balance] : initial) {
        SetBalanceLocked(playFabId, code, balance);
    }
    return playFabId;
}

// For a known id, `create` and `initial` play no part: the balances stay as they are.
std::optional<LoginAccount> PlayerStore::FindOrCreateByCustomId(const std::string& customId,
                                                                bool create,
                                                                const Balances& initial,
                                                                TimePoint now) {
    std::lock_guard lock(m_mutex);
    SQLite::Statement find(*m_db, "SELECT playfab_id FROM custom_ids WHERE custom_id = ?1");
    SQLite::bind(find, customId);
    if (find.executeStep()) {
        return LoginAccount{Text(find, 0), false};
    }
    if (!create) {
        return std::nullopt;
    }
    // Without the transaction, a failure while linking would leave a player that no custom id
    // leads to.
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    const std::string playFabId = CreatePlayerLocked("CustomId", initial, now);
    SQLite::Statement link(*m_db, "INSERT INTO custom_ids(custom_id, playfab_id) VALUES(?1, ?2)");
    SQLite::bind(link, customId, playFabId);
    link.exec();
    transaction.commit();
    return LoginAccount{playFabId, true};
}

// Unlike custom ids, the Google identity sits in the player's own row, so linking is an update of
// the new row rather than an insert elsewhere.
std::optional<LoginAccount> PlayerStore::FindOrCreateByGoogle(const GoogleIdentity& identity,
                                                              bool create, const Balances& initial,
                                                              TimePoint now) {
    std::lock_guard lock(m_mutex);
    SQLite::Statement find(*m_db, "SELECT playfab_id FROM players WHERE google_id = ?1");
    SQLite::bind(find, identity.googleId);
    if (find.executeStep()) {
        const std::string playFabId = Text(find, 0);
        SQLite::Statement rename(*m_db,
                                 "UPDATE players SET google_name = ?2 WHERE playfab_id = ?1");
        SQLite::bind(rename, playFabId, identity.googleName);
        rename.exec();
        return LoginAccount{playFabId, false};
    }
    if (!create) {
        return std::nullopt;
    }
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    const std::string playFabId = CreatePlayerLocked("Google", initial, now);
    SQLite::Statement link(*m_db, "UPDATE players SET google_id = ?2, google_name = ?3 "
                                  "WHERE playfab_id = ?1");
    SQLite::bind(link, playFabId, identity.googleId, identity.googleName);
    link.exec();
    transaction.commit();
    return LoginAccount{playFabId, true};
}

// Reads the old time before overwriting it. With logins at 100 and 250, the first call returns
// nullopt and stores 100 as both first and last; the second returns 100, sets last to 250, and
// coalesce keeps first at 100.
std::optional<TimePoint> PlayerStore::RecordLogin(const std::string& playFabId, TimePoint now) {
    std::lock_guard lock(m_mutex);
    SQLite::Statement previous(*m_db, "SELECT last_login FROM players WHERE playfab_id = ?1");
    std::optional<TimePoint> last;
    SQLite::bind(previous, playFabId);
    if (previous.executeStep()) {
        if (const auto seconds = OptionalInt(previous, 0)) {
            last = FromUnixSeconds(*seconds);
        }
    }
    SQLite::Statement update(*m_db,
                             "UPDATE players SET last_login = ?2, "
                             "first_login = coalesce(first_login, ?2) WHERE playfab_id = ?1");
    SQLite::bind(update, playFabId, ToUnixSeconds(now));
    update.exec();
    return last;
}

bool PlayerStore::AddTicket(const std::string& ticketHash, const std::string& playFabId,
                            TimePoint expires, TimePoint now) {
    std::lock_guard lock(m_mutex);
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    // Pruning comes before the insert, so an expired row with the same hash does not block the new
    // ticket.
    SQLite::Statement prune(*m_db, "DELETE FROM tickets WHERE expires <= ?1");
    SQLite::bind(prune, ToUnixSeconds(now));
    prune.exec();
    SQLite::Statement insert(*m_db, "INSERT OR IGNORE INTO tickets(ticket_hash, playfab_id, "
                                    "expires) VALUES(?1, ?2, ?3)");
    SQLite::bind(insert, ticketHash, playFabId, ToUnixSeconds(expires));
    // OR IGNORE skips a hash that is already there, and exec then reports 0 changed rows instead
    // of 1. It does not cover foreign keys: a ticket for an unknown player throws.
    const bool added = insert.exec() == 1;
    // Reached even when nothing was added, so the pruning is kept either way.
    transaction.commit();
    return added;
}

std::optional<std::string> PlayerStore::PlayerForTicket(const std::string& ticketHash,
                                                        TimePoint now) {
    std::lock_guard lock(m_mutex);
    // Expired rows may linger until the next AddTicket, so the query checks the time itself. The
    // bounds match the pruning: a ticket with expires 500 works at 499 and is refused at 500.
    SQLite::Statement find(
        *m_db, "SELECT playfab_id FROM tickets WHERE ticket_hash = ?1 AND expires > ?2");
    SQLite::bind(find, ticketHash, ToUnixSeconds(now));
    if (find.executeStep()) {
        return Text(find, 0);
    }
    return std::nullopt;
}

// Gathers one player from three tables. The caller holds m_mutex, so no other call on this store
// can change them between the queries.
std::optional<PlayerRecord> PlayerStore::FindLocked(const std::string& playFabId) {
    SQLite::Statement find(*m_db, FIND_PLAYER_SQL);
    SQLite::bind(find, playFabId);
    if (!find.executeStep()) {
        return std::nullopt;
    }
    PlayerRecord player = ReadPlayer(find);
    // A new link gets a higher rowid than the existing ones, so this order is the order of
    // linking.
    SQLite::Statement ids(*m_db,
                          "SELECT custom_id FROM custom_ids WHERE playfab_id = ?1 ORDER BY rowid");
    ids.bind(1, playFabId);
    while (ids.executeStep()) {
        player.customIds.push_back(Text(ids, 0));
    }
    SQLite::Statement balances(*m_db, "SELECT code, balance FROM balances WHERE playfab_id = ?1");
    balances.bind(1, playFabId);
    while (balances.executeStep()) {
        player.balances[Text(balances, 0)] = Saturate(Int(balances, 1));
    }
    return player;
}

std::optional<PlayerRecord> PlayerStore::Find(const std::string& playFabId) {
    std::lock_guard lock(m_mutex);
    return FindLocked(playFabId);
}

std::vector<PlayerRecord> PlayerStore::All() {
    std::lock_guard lock(m_mutex);
    // `created` has whole seconds only; rowid settles the order of players made within the same
    // second.
    SQLite::Statement list(*m_db, "SELECT playfab_id FROM players ORDER BY created, rowid");
    std::vector<std::string> ids;
    while (list.executeStep()) {
        ids.push_back(Text(list, 0));
    }
    std::vector<PlayerRecord> players;
    for (const auto& id : ids) {
        if (auto player = FindLocked(id)) {
            players.push_back(std::move(*player));
        }
    }
    return players;
}

// The early returns leave before anything is written, so the rollback undoes nothing. An id the
// player already holds gives AlreadyLinked, with or without `force`.
LinkOutcome PlayerStore::LinkCustomId(const std::string& playFabId, const std::string& customId,
                                      bool force) {
    std::lock_guard lock(m_mutex);
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement holder(*m_db, "SELECT playfab_id FROM custom_ids WHERE custom_id = ?1");
    SQLite::bind(holder, customId);
    if (holder.executeStep()) {
        if (Text(holder, 0) == playFabId) {
            return LinkOutcome::AlreadyLinked;
        }
        if (!force) {
            return LinkOutcome::ClaimedByOther;
        }
        // Removed and inserted again, so that it counts as the newest link of its new holder.
        SQLite::Statement unlink(*m_db, "DELETE FROM custom_ids WHERE custom_id = ?1");
        SQLite::bind(unlink, customId);
        unlink.exec();
    }
    // If the player is unknown, the foreign key makes this insert throw, and the rollback also
    // gives a link removed above back to its former holder.
    SQLite::Statement link(*m_db, "INSERT INTO custom_ids(custom_id, playfab_id) VALUES(?1, ?2)");
    SQLite::bind(link, customId, playFabId);
    link.exec();
    transaction.commit();
    return LinkOutcome::Linked;
}

NameOutcome PlayerStore::SetDisplayName(const std::string& playFabId, const std::string& name,
                                        const std::string& key) {
    std::lock_guard lock(m_mutex);
    SQLite::Statement holder(*m_db, "SELECT playfab_id FROM players WHERE display_key = ?1");
    SQLite::bind(holder, key);
    // A player may keep their own key, so a change of case alone, such as "Ana" to "ANA", is
    // accepted. Asking first yields Taken where the UNIQUE constraint would throw.
    if (holder.executeStep() && Text(holder, 0) != playFabId) {
        return NameOutcome::Taken;
    }
    SQLite::Statement update(*m_db, "UPDATE players SET display_name = ?2, display_key = ?3 "
                                    "WHERE playfab_id = ?1");
    SQLite::bind(update, playFabId, name, key);
    update.exec();
    return NameOutcome::Set;
}

// Falling back to `initial` writes no row, so the result follows the caller's value until a
// balance is stored.
std::int32_t PlayerStore::BalanceLocked(const std::string& playFabId, const std::string& code,
                                        std::int32_t initial) {
    SQLite::Statement find(*m_db,
                           "SELECT balance FROM balances WHERE playfab_id = ?1 AND code = ?2");
    SQLite::bind(find, playFabId, code);
    if (find.executeStep()) {
        return Saturate(Int(find, 0));
    }
    return initial;
}

// Inserts the row or overwrites the one there; `excluded` is SQLite's name for the row that could
// not be inserted.
void PlayerStore::SetBalanceLocked(const std::string& playFabId, const std::string& code,
                                   std::int32_t balance) {
    SQLite::Statement upsert(*m_db, "INSERT INTO balances(playfab_id, code, balance) "
                                    "VALUES(?1, ?2, ?3) ON CONFLICT(playfab_id, code) "
                                    "DO UPDATE SET balance = excluded.balance");
    SQLite::bind(upsert, playFabId, code, std::int64_t{balance});
    upsert.exec();
}

// Goes by the codes in `title`: a stored currency that the title lacks is left out, though Find
// would show it.
Balances PlayerStore::TitleBalances(const std::string& playFabId, const Balances& title) {
    std::lock_guard lock(m_mutex);
    Balances balances;
    for (const auto& [code, initial] : title) {
        balances[code] = BalanceLocked(playFabId, code, initial);
    }
    return balances;
}

BalanceChange PlayerStore::ChangeBalance(const std::string& playFabId, const std::string& code,
                                         std::int64_t delta, std::int32_t initial) {
    std::lock_guard lock(m_mutex);
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    BalanceChange change;
    change.before = BalanceLocked(playFabId, code, initial);
    // The sum is made in 64 bits and then limited: 2147483000 plus 1000 ends at 2147483647, so
    // after minus before can be less than `delta`. Zero is no floor: 30 with a delta of -50 gives
    // -20.
    change.after = Saturate(std::int64_t{change.before} + delta);
    SetBalanceLocked(playFabId, code, change.after);
    transaction.commit();
    return change;
}

// Currencies not named in `balances` keep their rows. If one write fails, for instance for an
// unknown player, none of them takes effect.
void PlayerStore::SetBalances(const std::string& playFabId, const Balances& balances) {
    std::lock_guard lock(m_mutex);
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    for (const auto& [code, balance] : balances) {
        SetBalanceLocked(playFabId, code, balance);
    }
    transaction.commit();
}

} // namespace local_backend
