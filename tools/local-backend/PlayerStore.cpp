#include "local-backend/PlayerStore.hpp"

#include "local-backend/Crypto.hpp"
#include "local-backend/Sqlite.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <stdexcept>

namespace local_backend {
namespace {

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

constexpr const char* FIND_PLAYER_SQL =
    "SELECT playfab_id, entity_id, origination, created, first_login, last_login, display_name, "
    "google_id, google_name FROM players WHERE playfab_id = ?1";

PlayerRecord ReadPlayer(const SqliteStatement& row) {
    PlayerRecord player;
    player.playFabId = row.Text(0);
    player.entityId = row.Text(1);
    player.origination = row.Text(2);
    player.created = FromUnixSeconds(row.Int(3));
    if (const auto first = row.OptionalInt(4)) {
        player.firstLogin = FromUnixSeconds(*first);
    }
    if (const auto last = row.OptionalInt(5)) {
        player.lastLogin = FromUnixSeconds(*last);
    }
    player.displayName = row.OptionalText(6);
    if (const auto googleId = row.OptionalText(7)) {
        player.google = GoogleIdentity{*googleId, row.OptionalText(8).value_or("")};
    }
    return player;
}

std::int32_t Saturate(std::int64_t value) {
    using Limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

} // namespace

std::unique_ptr<PlayerStore> PlayerStore::Open(const std::optional<std::filesystem::path>& file,
                                               std::string& error) {
    const std::string name = file ? file->string() : ":memory:";
    if (file && !file->parent_path().empty()) {
        std::error_code code;
        if (!std::filesystem::is_directory(file->parent_path(), code)) {
            error = fmt::format("cannot use data file {}: its folder does not exist", name);
            return nullptr;
        }
    }
    try {
        auto db = std::make_unique<SqliteDatabase>(name);
        db->Execute("PRAGMA foreign_keys = ON");
        SqliteStatement version(*db, "PRAGMA user_version");
        version.Step();
        const std::int64_t found = version.Int(0);
        if (found == 0) {
            SqliteTransaction transaction(*db);
            db->Execute(SCHEMA_SQL);
            transaction.Commit();
        } else if (found != SCHEMA_VERSION) {
            error = fmt::format("data file {} has format version {}, which this program does not "
                                "know",
                                name, found);
            return nullptr;
        }
        return std::unique_ptr<PlayerStore>(new PlayerStore(std::move(db)));
    } catch (const std::exception& failure) {
        error = fmt::format("cannot use data file {}: {}", name, failure.what());
        return nullptr;
    }
}

PlayerStore::PlayerStore(std::unique_ptr<SqliteDatabase> db) : m_db(std::move(db)) {}

PlayerStore::~PlayerStore() = default;

std::string PlayerStore::CreatePlayerLocked(const std::string& origination, const Balances& initial,
                                            TimePoint now) {
    // Ids are random; a clash with an existing one is astronomically rare but cheap to retry.
    std::string playFabId;
    while (true) {
        playFabId = RandomUpperHex(8);
        SqliteStatement taken(*m_db, "SELECT 1 FROM players WHERE playfab_id = ?1");
        if (!taken.Bind(1, playFabId).Step()) {
            break;
        }
    }
    SqliteStatement insert(*m_db, "INSERT INTO players(playfab_id, entity_id, origination, "
                                  "created) VALUES(?1, ?2, ?3, ?4)");
    insert.Bind(1, playFabId)
        .Bind(2, RandomUpperHex(8))
        .Bind(3, origination)
        .Bind(4, ToUnixSeconds(now))
        .Run();
    for (const auto& [code, balance] : initial) {
        SetBalanceLocked(playFabId, code, balance);
    }
    return playFabId;
}

std::optional<LoginAccount> PlayerStore::FindOrCreateByCustomId(const std::string& customId,
                                                                bool create,
                                                                const Balances& initial,
                                                                TimePoint now) {
    std::lock_guard lock(m_mutex);
    SqliteStatement find(*m_db, "SELECT playfab_id FROM custom_ids WHERE custom_id = ?1");
    if (find.Bind(1, customId).Step()) {
        return LoginAccount{find.Text(0), false};
    }
    if (!create) {
        return std::nullopt;
    }
    SqliteTransaction transaction(*m_db);
    const std::string playFabId = CreatePlayerLocked("CustomId", initial, now);
    SqliteStatement link(*m_db, "INSERT INTO custom_ids(custom_id, playfab_id) VALUES(?1, ?2)");
    link.Bind(1, customId).Bind(2, playFabId).Run();
    transaction.Commit();
    return LoginAccount{playFabId, true};
}

std::optional<LoginAccount> PlayerStore::FindOrCreateByGoogle(const GoogleIdentity& identity,
                                                              bool create, const Balances& initial,
                                                              TimePoint now) {
    std::lock_guard lock(m_mutex);
    SqliteStatement find(*m_db, "SELECT playfab_id FROM players WHERE google_id = ?1");
    if (find.Bind(1, identity.googleId).Step()) {
        const std::string playFabId = find.Text(0);
        SqliteStatement rename(*m_db, "UPDATE players SET google_name = ?2 WHERE playfab_id = ?1");
        rename.Bind(1, playFabId).Bind(2, identity.googleName).Run();
        return LoginAccount{playFabId, false};
    }
    if (!create) {
        return std::nullopt;
    }
    SqliteTransaction transaction(*m_db);
    const std::string playFabId = CreatePlayerLocked("Google", initial, now);
    SqliteStatement link(*m_db, "UPDATE players SET google_id = ?2, google_name = ?3 "
                                "WHERE playfab_id = ?1");
    link.Bind(1, playFabId).Bind(2, identity.googleId).Bind(3, identity.googleName).Run();
    transaction.Commit();
    return LoginAccount{playFabId, true};
}

std::optional<TimePoint> PlayerStore::RecordLogin(const std::string& playFabId, TimePoint now) {
    std::lock_guard lock(m_mutex);
    SqliteStatement previous(*m_db, "SELECT last_login FROM players WHERE playfab_id = ?1");
    std::optional<TimePoint> last;
    if (previous.Bind(1, playFabId).Step()) {
        if (const auto seconds = previous.OptionalInt(0)) {
            last = FromUnixSeconds(*seconds);
        }
    }
    SqliteStatement update(*m_db, "UPDATE players SET last_login = ?2, "
                                  "first_login = coalesce(first_login, ?2) WHERE playfab_id = ?1");
    update.Bind(1, playFabId).Bind(2, ToUnixSeconds(now)).Run();
    return last;
}

void PlayerStore::AddTicket(const std::string& ticketHash, const std::string& playFabId,
                            TimePoint expires, TimePoint now) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(*m_db);
    SqliteStatement prune(*m_db, "DELETE FROM tickets WHERE expires <= ?1");
    prune.Bind(1, ToUnixSeconds(now)).Run();
    SqliteStatement insert(
        *m_db, "INSERT INTO tickets(ticket_hash, playfab_id, expires) VALUES(?1, ?2, ?3)");
    insert.Bind(1, ticketHash).Bind(2, playFabId).Bind(3, ToUnixSeconds(expires)).Run();
    transaction.Commit();
}

std::optional<std::string> PlayerStore::PlayerForTicket(const std::string& ticketHash,
                                                        TimePoint now) {
    std::lock_guard lock(m_mutex);
    SqliteStatement find(*m_db,
                         "SELECT playfab_id FROM tickets WHERE ticket_hash = ?1 AND expires > ?2");
    if (find.Bind(1, ticketHash).Bind(2, ToUnixSeconds(now)).Step()) {
        return find.Text(0);
    }
    return std::nullopt;
}

std::optional<PlayerRecord> PlayerStore::FindLocked(const std::string& playFabId) {
    SqliteStatement find(*m_db, FIND_PLAYER_SQL);
    if (!find.Bind(1, playFabId).Step()) {
        return std::nullopt;
    }
    PlayerRecord player = ReadPlayer(find);
    SqliteStatement ids(*m_db,
                        "SELECT custom_id FROM custom_ids WHERE playfab_id = ?1 ORDER BY rowid");
    ids.Bind(1, playFabId);
    while (ids.Step()) {
        player.customIds.push_back(ids.Text(0));
    }
    SqliteStatement balances(*m_db, "SELECT code, balance FROM balances WHERE playfab_id = ?1");
    balances.Bind(1, playFabId);
    while (balances.Step()) {
        player.balances[balances.Text(0)] = Saturate(balances.Int(1));
    }
    return player;
}

std::optional<PlayerRecord> PlayerStore::Find(const std::string& playFabId) {
    std::lock_guard lock(m_mutex);
    return FindLocked(playFabId);
}

std::vector<PlayerRecord> PlayerStore::All() {
    std::lock_guard lock(m_mutex);
    SqliteStatement list(*m_db, "SELECT playfab_id FROM players ORDER BY created, rowid");
    std::vector<std::string> ids;
    while (list.Step()) {
        ids.push_back(list.Text(0));
    }
    std::vector<PlayerRecord> players;
    for (const auto& id : ids) {
        if (auto player = FindLocked(id)) {
            players.push_back(std::move(*player));
        }
    }
    return players;
}

LinkOutcome PlayerStore::LinkCustomId(const std::string& playFabId, const std::string& customId,
                                      bool force) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(*m_db);
    SqliteStatement holder(*m_db, "SELECT playfab_id FROM custom_ids WHERE custom_id = ?1");
    if (holder.Bind(1, customId).Step()) {
        if (holder.Text(0) == playFabId) {
            return LinkOutcome::AlreadyLinked;
        }
        if (!force) {
            return LinkOutcome::ClaimedByOther;
        }
        // Removed and inserted again, so that it counts as the newest link of its new holder.
        SqliteStatement unlink(*m_db, "DELETE FROM custom_ids WHERE custom_id = ?1");
        unlink.Bind(1, customId).Run();
    }
    SqliteStatement link(*m_db, "INSERT INTO custom_ids(custom_id, playfab_id) VALUES(?1, ?2)");
    link.Bind(1, customId).Bind(2, playFabId).Run();
    transaction.Commit();
    return LinkOutcome::Linked;
}

NameOutcome PlayerStore::SetDisplayName(const std::string& playFabId, const std::string& name,
                                        const std::string& key) {
    std::lock_guard lock(m_mutex);
    SqliteStatement holder(*m_db, "SELECT playfab_id FROM players WHERE display_key = ?1");
    if (holder.Bind(1, key).Step() && holder.Text(0) != playFabId) {
        return NameOutcome::Taken;
    }
    SqliteStatement update(*m_db, "UPDATE players SET display_name = ?2, display_key = ?3 "
                                  "WHERE playfab_id = ?1");
    update.Bind(1, playFabId).Bind(2, name).Bind(3, key).Run();
    return NameOutcome::Set;
}

std::int32_t PlayerStore::BalanceLocked(const std::string& playFabId, const std::string& code,
                                        std::int32_t initial) {
    SqliteStatement find(*m_db, "SELECT balance FROM balances WHERE playfab_id = ?1 AND code = ?2");
    if (find.Bind(1, playFabId).Bind(2, code).Step()) {
        return Saturate(find.Int(0));
    }
    return initial;
}

void PlayerStore::SetBalanceLocked(const std::string& playFabId, const std::string& code,
                                   std::int32_t balance) {
    SqliteStatement upsert(*m_db, "INSERT INTO balances(playfab_id, code, balance) "
                                  "VALUES(?1, ?2, ?3) ON CONFLICT(playfab_id, code) "
                                  "DO UPDATE SET balance = excluded.balance");
    upsert.Bind(1, playFabId).Bind(2, code).Bind(3, std::int64_t{balance}).Run();
}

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
    SqliteTransaction transaction(*m_db);
    BalanceChange change;
    change.before = BalanceLocked(playFabId, code, initial);
    change.after = Saturate(std::int64_t{change.before} + delta);
    SetBalanceLocked(playFabId, code, change.after);
    transaction.Commit();
    return change;
}

void PlayerStore::SetBalances(const std::string& playFabId, const Balances& balances) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(*m_db);
    for (const auto& [code, balance] : balances) {
        SetBalanceLocked(playFabId, code, balance);
    }
    transaction.Commit();
}

} // namespace local_backend
