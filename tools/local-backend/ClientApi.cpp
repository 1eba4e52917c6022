/*
 * Answers a client call by name: Call finds the name in a table, checks the session ticket where
 * the row asks for one, parses the body and switches to a handler. Handlers read members through a
 * RequestReader and call ThrowIfInvalid before they use a required value or touch the store. Both
 * logins end in LoginResult, which issues the ticket that Authenticate later turns back into a
 * player id. The store is given a ticket's SHA-256 digest, not its text. Refusals leave as
 * ApiError exceptions; a returned value is the bare data for the success envelope.
 */
#include "local-backend/ClientApi.hpp"

#include "local-backend/ApiError.hpp"
#include "local-backend/Crypto.hpp"
#include "local-backend/Text.hpp"

#include <algorithm>
#include <array>

namespace local_backend {
namespace {

constexpr std::size_t CUSTOM_ID_MAX = 100;
constexpr std::size_t DISPLAY_NAME_MIN = 3;
constexpr std::size_t DISPLAY_NAME_MAX = 25;
constexpr const char* ENTITY_TYPE = "title_player_account";

// A new operation needs a value here, a row in OPERATIONS and a case in ClientApi::Call. Without
// the row its name is answered as InvalidAPIEndpoint.
enum class Op {
    LoginWithCustomID,
    LoginWithGoogleAccount,
    LinkCustomID,
    UpdateUserTitleDisplayName,
    GetPlayerCombinedInfo,
    GetUserInventory,
    AddUserVirtualCurrency,
    SubtractUserVirtualCurrency,
    GetTitleData,
};

struct Operation {
    std::string_view name;
    Op op;
    bool needsTicket;
};

// The two logins need no ticket because they are what hands one out. The other handlers rely on
// the ticket check for the caller's id, so a row with false would give them an empty one.
constexpr std::array OPERATIONS{
    Operation{"LoginWithCustomID", Op::LoginWithCustomID, false},
    Operation{"LoginWithGoogleAccount", Op::LoginWithGoogleAccount, false},
    Operation{"LinkCustomID", Op::LinkCustomID, true},
    Operation{"UpdateUserTitleDisplayName", Op::UpdateUserTitleDisplayName, true},
    Operation{"GetPlayerCombinedInfo", Op::GetPlayerCombinedInfo, true},
    Operation{"GetUserInventory", Op::GetUserInventory, true},
    Operation{"AddUserVirtualCurrency", Op::AddUserVirtualCurrency, true},
    Operation{"SubtractUserVirtualCurrency", Op::SubtractUserVirtualCurrency, true},
    Operation{"GetTitleData", Op::GetTitleData, true},
};

// Exact, case-sensitive match; null when there is none. The pointer leads into the static table
// and stays valid.
const Operation* FindOperation(std::string_view name) {
    const auto it = std::find_if(OPERATIONS.begin(), OPERATIONS.end(),
                                 [name](const Operation& op) { return op.name == name; });
    return it == OPERATIONS.end() ? nullptr : &*it;
}

// Flags and lists PlayFab defines but this server does not fill: still type-checked.
constexpr const char* OTHER_FLAGS[] = {
    "GetCharacterInventories", "GetCharacterList", "GetPlayerProfile",
    "GetPlayerStatistics",     "GetUserData",      "GetUserReadOnlyData"};
constexpr const char* OTHER_LISTS[] = {"PlayerStatisticNames", "UserDataKeys",
                                       "UserReadOnlyDataKeys"};

// An empty result means there are no parameters to act on. A caller that passes Need::Required may
// dereference it only after ThrowIfInvalid.
std::optional<InfoRequest> ReadInfoRequest(RequestReader& reader, Need need) {
    auto params = reader.Object("InfoRequestParameters", need);
    if (!params) {
        return std::nullopt;
    }
    InfoRequest info;
    info.accountInfo = params->Bool("GetUserAccountInfo", Need::Optional).value_or(false);
    info.inventory = params->Bool("GetUserInventory", Need::Optional).value_or(false);
    info.virtualCurrency = params->Bool("GetUserVirtualCurrency", Need::Optional).value_or(false);
    info.titleData = params->Bool("GetTitleData", Need::Optional).value_or(false);
    info.titleDataKeys = params->StringList("TitleDataKeys", Need::Optional);
    // The values are dropped here and below: the reads are made only for their type check.
    for (const char* flag : OTHER_FLAGS) {
        params->Bool(flag, Need::Optional);
    }
    for (const char* list : OTHER_LISTS) {
        params->StringList(list, Need::Optional);
    }
    return info;
}

nlohmann::json Entity(const std::string& id) {
    return {{"Id", id}, {"Type", ENTITY_TYPE}};
}

ApiError Error(std::string_view name) {
    return errors::Known(name);
}

} // namespace

bool IsClientOperation(std::string_view operation) {
    return FindOperation(operation) != nullptr;
}

// The store, the Google sign-in and the id maker are kept by reference, so all three must outlive
// this object. Title, title id and clock are const copies of its own, which calls on several
// threads can read without a lock.
ClientApi::ClientApi(PlayerStore& store, GoogleSignIn& google, TitleConfig title,
                     std::string titleId, Clock clock, IdMaker& ids)
    : m_store(store), m_google(google), m_title(std::move(title)), m_titleId(std::move(titleId)),
      m_clock(ClockOrSystem(std::move(clock))), m_ids(ids) {}

// The order decides which error wins: an unknown operation is refused before the ticket is looked
// at, and a bad ticket before the body is parsed. A call with both a stale ticket and a broken
// body is thus told about the ticket.
nlohmann::json ClientApi::Call(const std::string& operation, std::string_view body,
                               const std::optional<std::string>& ticket) {
    const Operation* found = FindOperation(operation);
    if (!found) {
        throw Error("InvalidAPIEndpoint");
    }
    // Empty for the logins, whose handlers are not given it.
    const std::string caller = found->needsTicket ? Authenticate(ticket) : std::string();
    const nlohmann::json request = ParseBody(body);
    switch (found->op) {
    case Op::LoginWithCustomID:
        return LoginWithCustomID(request);
    case Op::LoginWithGoogleAccount:
        return LoginWithGoogleAccount(request);
    case Op::LinkCustomID:
        return LinkCustomID(caller, request);
    case Op::UpdateUserTitleDisplayName:
        return UpdateUserTitleDisplayName(caller, request);
    case Op::GetPlayerCombinedInfo:
        return GetPlayerCombinedInfo(caller, request);
    case Op::GetUserInventory:
        return GetUserInventory(caller, request);
    case Op::AddUserVirtualCurrency:
        return ChangeVirtualCurrency(caller, request, true);
    case Op::SubtractUserVirtualCurrency:
        return ChangeVirtualCurrency(caller, request, false);
    case Op::GetTitleData:
        return GetTitleData(caller, request);
    }
    // Each Op has a case above that returns, so this is reached only by a value added without one.
    throw Error("InvalidAPIEndpoint");
}

// Tells two 401 answers apart: no ticket or an empty one is NotAuthenticated, while one the store
// does not resolve at the current time is InvalidSessionTicket.
std::string ClientApi::Authenticate(const std::optional<std::string>& ticket) {
    if (!ticket || ticket->empty()) {
        throw Error("NotAuthenticated");
    }
    // The digest must be made exactly as in LoginResult, or no issued ticket would be found.
    auto player = m_store.PlayerForTicket(Sha256Hex(*ticket), m_clock());
    if (!player) {
        throw Error("InvalidSessionTicket");
    }
    return std::move(*player);
}

void ClientApi::CheckTitleId(const std::string& titleId) const {
    if (titleId != m_titleId) {
        throw Error("InvalidTitleId");
    }
}

// Reads every member before ThrowIfInvalid, so reading does not stop at the first bad one.
nlohmann::json ClientApi::LoginWithCustomID(const nlohmann::json& body) {
    RequestReader reader(body);
    const auto titleId = reader.String("TitleId", Need::Required);
    const auto customId = reader.String("CustomId", Need::Required, 1, CUSTOM_ID_MAX);
    const bool create = reader.Bool("CreateAccount", Need::Optional).value_or(false);
    const auto info = ReadInfoRequest(reader, Need::Optional);
    reader.ThrowIfInvalid();
    // The required values may be dereferenced only from here on, once ThrowIfInvalid has returned.
    // The title is checked before the store is asked, so a login for another title cannot create
    // an account.
    CheckTitleId(*titleId);

    const auto account =
        m_store.FindOrCreateByCustomId(*customId, create, m_title.currencies, m_clock());
    if (!account) {
        throw Error("AccountNotFound");
    }
    return LoginResult(*account, info);
}

// Differs from the custom id login in that ServerAuthCode is read as optional: leaving it out is
// answered with InvalidGoogleToken, not InvalidParams.
nlohmann::json ClientApi::LoginWithGoogleAccount(const nlohmann::json& body) {
    RequestReader reader(body);
    const auto titleId = reader.String("TitleId", Need::Required);
    const auto code = reader.String("ServerAuthCode", Need::Optional);
    const bool create = reader.Bool("CreateAccount", Need::Optional).value_or(false);
    reader.Bool("SetEmail", Need::Optional);
    const auto info = ReadInfoRequest(reader, Need::Optional);
    reader.ThrowIfInvalid();
    // Must come before Redeem: a Google authorization code works only once, and a call for the
    // wrong title should not use it up.
    CheckTitleId(*titleId);

    // No code and a code that gives no identity end the same way, in the refusal below.
    const auto identity = code ? m_google.Redeem(*code) : std::nullopt;
    if (!identity) {
        throw Error("InvalidGoogleToken");
    }
    const auto account =
        m_store.FindOrCreateByGoogle(*identity, create, m_title.currencies, m_clock());
    if (!account) {
        throw Error("AccountNotFound");
    }
    return LoginResult(*account, info);
}

// Finishes both kinds of login: notes the login, issues a ticket and builds the answer.
// RecordLogin returns the previous login time for LastLoginTime, so a first login shows NEVER
// instead of the present moment. The player is read after that, once this login has been noted.
nlohmann::json ClientApi::LoginResult(const LoginAccount& account,
                                      const std::optional<InfoRequest>& info) {
    // Read once, so that the login time, the ticket's expiry and the TokenExpiration told to the
    // client agree.
    const TimePoint now = m_clock();
    const auto previous = m_store.RecordLogin(account.playFabId, now);
    std::string ticket;
    // Tries again with fresh hex until AddTicket accepts the digest. The ticket is the player id,
    // a dash and the hex; the client gets that text, the store its digest.
    do {
        ticket = account.playFabId + "-" + m_ids.Hex(32, "ticket " + account.playFabId);
    } while (!m_store.AddTicket(Sha256Hex(ticket), account.playFabId, now + TICKET_LIFETIME, now));
    const auto player = m_store.Find(account.playFabId);
    if (!player) {
        throw Error("AccountNotFound");
    }

    nlohmann::json result{
        {"SessionTicket", ticket},
        {"PlayFabId", account.playFabId},
        {"NewlyCreated", account.newlyCreated},
        {"LastLoginTime", previous ? FormatTime(*previous) : NEVER},
        {"EntityToken",
         {{"EntityToken", m_ids.Hex(32, "entity token " + account.playFabId)},
          {"TokenExpiration", FormatTime(now + TICKET_LIFETIME)},
          {"Entity", Entity(player->entityId)}}},
        {"SettingsForUser",
         {{"NeedsAttribution", false}, {"GatherDeviceInfo", false}, {"GatherFocusInfo", false}}},
    };
    // The player who just logged in is the one described, so the payload is built with own set to
    // true.
    if (info) {
        result["InfoResultPayload"] = Payload(*player, *info, true);
    }
    return result;
}

// Only ClaimedByOther is refused; any other outcome of the store is answered as success. Whether
// ForceLink was given is passed on for the store to weigh.
nlohmann::json ClientApi::LinkCustomID(const std::string& caller, const nlohmann::json& body) {
    RequestReader reader(body);
    const auto customId = reader.String("CustomId", Need::Required, 1, CUSTOM_ID_MAX);
    const bool force = reader.Bool("ForceLink", Need::Optional).value_or(false);
    reader.ThrowIfInvalid();
    if (m_store.LinkCustomId(caller, *customId, force) == LinkOutcome::ClaimedByOther) {
        throw Error("LinkedIdentifierAlreadyClaimed");
    }
    // An explicit empty object: a default json value would be null and give the envelope "data":
    // null.
    return nlohmann::json::object();
}

nlohmann::json ClientApi::UpdateUserTitleDisplayName(const std::string& caller,
                                                     const nlohmann::json& body) {
    RequestReader reader(body);
    const auto name =
        reader.String("DisplayName", Need::Required, DISPLAY_NAME_MIN, DISPLAY_NAME_MAX);
    reader.ThrowIfInvalid();
    // The store gets two forms, the name as typed and the one FoldCase makes of it. The answer
    // repeats the typed form.
    if (m_store.SetDisplayName(caller, *name, FoldCase(*name)) == NameOutcome::Taken) {
        throw Error("NameNotAvailable");
    }
    return {{"DisplayName", *name}};
}

// Without a PlayFabId the caller is the target. Ownership is judged by comparing ids, so naming
// one's own id gives the same full view as leaving it out, while another player's id gives the
// reduced one.
nlohmann::json ClientApi::GetPlayerCombinedInfo(const std::string& caller,
                                                const nlohmann::json& body) {
    RequestReader reader(body);
    const auto target = reader.String("PlayFabId", Need::Optional);
    const auto info = ReadInfoRequest(reader, Need::Required);
    reader.ThrowIfInvalid();
    const std::string playFabId = target.value_or(caller);
    const auto player = m_store.Find(playFabId);
    if (!player) {
        throw Error("AccountNotFound");
    }
    return {{"PlayFabId", playFabId},
            {"InfoResultPayload", Payload(*player, *info, playFabId == caller)}};
}

// Builds the parts that info asks for, cut down when own is false. Another player's AccountInfo
// then holds only the PlayFabId and the display name, if set, and inventory and currency are left
// out even when asked for. Title data belongs to no player, so it is given either way. A new
// private member must go behind own.
nlohmann::json ClientApi::Payload(const PlayerRecord& player, const InfoRequest& info, bool own) {
    nlohmann::json payload{{"UserDataVersion", 0}, {"UserReadOnlyDataVersion", 0}};
    if (info.accountInfo) {
        nlohmann::json titleInfo = nlohmann::json::object();
        if (player.displayName) {
            titleInfo["DisplayName"] = *player.displayName;
        }
        nlohmann::json account{{"PlayFabId", player.playFabId}};
        if (own) {
            titleInfo["Created"] = FormatTime(player.created);
            if (player.firstLogin) {
                titleInfo["FirstLogin"] = FormatTime(*player.firstLogin);
            }
            if (player.lastLogin) {
                titleInfo["LastLogin"] = FormatTime(*player.lastLogin);
            }
            titleInfo["isBanned"] = false;
            titleInfo["Origination"] = player.origination;
            titleInfo["TitlePlayerAccount"] = Entity(player.entityId);
            account["Created"] = FormatTime(player.created);
            // The record can hold several custom ids, but the answer has room for one: the first
            // is given.
            if (!player.customIds.empty()) {
                account["CustomIdInfo"] = {{"CustomId", player.customIds.front()}};
            }
            if (player.google) {
                account["GoogleInfo"] = {{"GoogleId", player.google->googleId},
                                         {"GoogleName", player.google->googleName}};
            }
        }
        // Must stay after the block above, which still writes to titleInfo; the move empties it.
        account["TitleInfo"] = std::move(titleInfo);
        payload["AccountInfo"] = std::move(account);
    }
    if (own && info.inventory) {
        payload["UserInventory"] = nlohmann::json::array();
    }
    if (own && info.virtualCurrency) {
        payload["UserVirtualCurrency"] =
            m_store.TitleBalances(player.playFabId, m_title.currencies);
    }
    if (info.titleData) {
        payload["TitleData"] = TitleData(info.titleDataKeys);
    }
    return payload;
}

// The inventory is always empty, so only the balances depend on the caller. No member of the
// request is read.
nlohmann::json ClientApi::GetUserInventory(const std::string& caller, const nlohmann::json&) {
    return {{"Inventory", nlohmann::json::array()},
            {"VirtualCurrency", m_store.TitleBalances(caller, m_title.currencies)}};
}

// Serves both adding and subtracting: the operation alone sets the sign, so the amount itself must
// be zero or more. Otherwise subtracting -50 would add 50.
nlohmann::json ClientApi::ChangeVirtualCurrency(const std::string& caller,
                                                const nlohmann::json& body, bool add) {
    RequestReader reader(body);
    const auto code = reader.String("VirtualCurrency", Need::Required);
    const auto amount = reader.Int32("Amount", Need::Required);
    // The amount is empty when it could not be read, so that is tested first. Fail must come
    // before ThrowIfInvalid, which then reports this along with any other problem.
    if (amount && *amount < 0) {
        reader.Fail("Amount", "The Amount field must not be negative.");
    }
    reader.ThrowIfInvalid();
    // A code the title does not define is refused here, so the store is asked only about known
    // currencies. The entry found is passed along with the change.
    const auto currency = m_title.currencies.find(*code);
    if (currency == m_title.currencies.end()) {
        throw Error("InvalidVirtualCurrency");
    }
    // Widened to 64 bits before the minus sign is applied: subtracting 250 gives a delta of -250.
    const std::int64_t delta = add ? std::int64_t{*amount} : -std::int64_t{*amount};
    const BalanceChange change = m_store.ChangeBalance(caller, *code, delta, currency->second);
    // BalanceChange is worked out from the balances the store reports, not from the delta: 100
    // before and 130 after gives 30. One side is widened first so the difference is taken in 64
    // bits.
    return {{"PlayFabId", caller},
            {"VirtualCurrency", *code},
            {"BalanceChange", std::int64_t{change.after} - change.before},
            {"Balance", change.after}};
}

nlohmann::json ClientApi::GetTitleData(const std::string&, const nlohmann::json& body) {
    RequestReader reader(body);
    const auto keys = reader.StringList("Keys", Need::Optional);
    reader.ThrowIfInvalid();
    return {{"Data", TitleData(keys)}};
}

// Walks the title's own data and keeps what was asked for, so a key the title lacks is left out
// without an error and a repeated key changes nothing. With data a and b, asking for ["b", "z"]
// gives only b.
nlohmann::json ClientApi::TitleData(const std::optional<std::vector<std::string>>& keys) const {
    nlohmann::json data = nlohmann::json::object();
    for (const auto& [key, value] : m_title.titleData) {
        // An empty list asks for everything, as null does: clients send either.
        if (!keys || keys->empty() || std::find(keys->begin(), keys->end(), key) != keys->end()) {
            data[key] = value;
        }
    }
    return data;
}

} // namespace local_backend
