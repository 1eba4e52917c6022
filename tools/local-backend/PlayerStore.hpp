// The players: accounts with their linked custom ids and Google identity, display names,
// currency balances and login tickets (kept only as SHA-256 hashes), in SQLite: a file that
// outlives the process, or memory. Any thread: one connection, each call under one mutex, and
// changes of several rows in one transaction.
#pragma once

#include "local-backend/IdMaker.hpp"
#include "local-backend/Time.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace local_backend {

struct GoogleIdentity {
    std::string googleId;
    std::string googleName;
};

struct PlayerRecord {
    std::string playFabId;
    std::string entityId;
    // How the account was made: "CustomId" or "Google".
    std::string origination;
    TimePoint created;
    std::optional<TimePoint> firstLogin;
    std::optional<TimePoint> lastLogin;
    std::optional<std::string> displayName;
    // In the order they were linked.
    std::vector<std::string> customIds;
    std::optional<GoogleIdentity> google;
    // Every currency that has a row; see Balances for the title's view.
    std::map<std::string, std::int32_t> balances;
};

struct LoginAccount {
    std::string playFabId;
    bool newlyCreated = false;
};

enum class LinkOutcome { Linked, AlreadyLinked, ClaimedByOther };
enum class NameOutcome { Set, Taken };

struct BalanceChange {
    std::int32_t before = 0;
    std::int32_t after = 0;
};

using Balances = std::map<std::string, std::int32_t>;

class PlayerStore {
public:
    // Without a file the store lives in memory. nullptr and `error` set when the file cannot
    // be used (not a database, made by a newer version, unwritable).
    // New players' ids come from `ids`, which must outlive the store.
    static std::unique_ptr<PlayerStore> Open(const std::optional<std::filesystem::path>& file,
                                             IdMaker& ids, std::string& error);
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    // The account linked to `customId`; when there is none and `create` holds, a new one
    // linked to it with `initial` balances. nullopt when there is none and none was made.
    std::optional<LoginAccount> FindOrCreateByCustomId(const std::string& customId, bool create,
                                                       const Balances& initial, TimePoint now);
    // The same by Google id; a found account takes the identity's current name.
    std::optional<LoginAccount> FindOrCreateByGoogle(const GoogleIdentity& identity, bool create,
                                                     const Balances& initial, TimePoint now);

    // Marks a login now; returns the previous login, nullopt for the first.
    std::optional<TimePoint> RecordLogin(const std::string& playFabId, TimePoint now);

    // Tickets are looked up by hash; expired ones are dropped as new ones are added. False, and
    // nothing added, when the store holds that ticket already (one made up from the same seed by
    // an earlier run on the same store).
    bool AddTicket(const std::string& ticketHash, const std::string& playFabId, TimePoint expires,
                   TimePoint now);
    std::optional<std::string> PlayerForTicket(const std::string& ticketHash, TimePoint now);

    std::optional<PlayerRecord> Find(const std::string& playFabId);
    // Every player, oldest first.
    std::vector<PlayerRecord> All();

    // Links `customId` to the player; with `force`, takes it from another player that holds it.
    LinkOutcome LinkCustomId(const std::string& playFabId, const std::string& customId, bool force);
    // `key` is the name's case-folded form: no two players share one.
    NameOutcome SetDisplayName(const std::string& playFabId, const std::string& name,
                               const std::string& key);

    // The balance of each of the title's currencies; one without a row has its initial value.
    Balances TitleBalances(const std::string& playFabId, const Balances& title);
    // Adds `delta`, saturating at the 32-bit range.
    BalanceChange ChangeBalance(const std::string& playFabId, const std::string& code,
                                std::int64_t delta, std::int32_t initial);
    void SetBalances(const std::string& playFabId, const Balances& balances);

private:
    PlayerStore(std::unique_ptr<SQLite::Database> db, IdMaker& ids);
    std::string CreatePlayerLocked(const std::string& origination, const Balances& initial,
                                   TimePoint now);
    std::optional<PlayerRecord> FindLocked(const std::string& playFabId);
    std::int32_t BalanceLocked(const std::string& playFabId, const std::string& code,
                               std::int32_t initial);
    void SetBalanceLocked(const std::string& playFabId, const std::string& code,
                          std::int32_t balance);

    std::mutex m_mutex;
    std::unique_ptr<SQLite::Database> m_db;
    IdMaker& m_ids;
};

} // namespace local_backend
