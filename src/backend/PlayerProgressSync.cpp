/*
 * Sends pending currency changes, fetches account and inventory, and aligns the local keys with
 * the result. The caller chains the public steps: SetUserUpdate must come first because it loads
 * the record, player id and login balances that SendPending and Settle read, and GetUserInventory
 * must come before UpdatingUserStats, which reads the inventory from the shared record.
 * SendPending calls itself once, going from gems to lives. Success callbacks capture the owner and
 * test it before touching this object, so the object has to live as long as its owner.
 */
#include "backend/PlayerProgressSync.hpp"

#include "backend/UserData.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>

namespace {

using namespace PlayFab::ClientModels;
using PlayFab::PlayFabClientAPI;
using Project::Shared::Scripts::UserData;

constexpr const char* GEMS_CODE = "GC";
constexpr const char* LIVES_CODE = "LF";
// The reached level is kept on the backend as a currency too, so it is raised by adding the
// difference.
constexpr const char* LEVEL_CODE = "LV";
constexpr const char* GEMS_KEY = "Gems";
// The spelling is part of the stored key; another one would miss the value already saved.
constexpr const char* LIVES_KEY = "Lifes";
constexpr const char* REACHED_LEVEL_KEY = "ReachedLevel";
constexpr const char* OPEN_LEVEL_KEY = "OpenLevel";
constexpr int RESTORED_STARS = 3;

// Balances and changes stay within 32 bits, as the backend's do.
std::int32_t Clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

PlayerProgressSync::PlayerProgressSync(engine::Component& owner, UserStruct& dataUser,
                                       ErrorHandler onError)
    : m_owner(&owner), m_dataUser(dataUser), m_onError(std::move(onError)) {}

PlayFab::ClientModels::GetPlayerCombinedInfoRequestParams PlayerProgressSync::LoginInfoRequest() {
    PlayFab::ClientModels::GetPlayerCombinedInfoRequestParams parameters;
    parameters.GetUserVirtualCurrency = true;
    return parameters;
}

void PlayerProgressSync::SetUserUpdate(const Kavrik::Backend::LoginResponse& login,
                                       std::function<void()> callback) {
    m_dataUser = UserData::GetData();
    m_playFabId = login.UserID();
    m_loginBalances = login.VirtualCurrency();
    SendPending(true, std::move(callback));
}

// An absent balance stays distinct from a balance of 0: without one, no change can be recorded or
// compared.
std::optional<std::int32_t> PlayerProgressSync::LoginBalance(const std::string& code) const {
    const auto found = m_loginBalances.find(code);
    if (found == m_loginBalances.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Expects `sent` to hold a value and leaves it empty. With 3 sent out of a pending 5, and a
// balance of 10 before and 13 after, a login reporting 13 leaves 2 pending; one reporting 10, or
// anything else, leaves 5, which SendPending then sends as one new change.
void PlayerProgressSync::Settle(const std::string& code, std::int32_t& pending,
                                std::optional<UserStruct::SentChange>& sent) {
    const auto balance = LoginBalance(code);
    const bool comparable = balance && sent->PlayFabId == m_playFabId;
    const std::string change =
        fmt::format("the \"{}\" change of {} sent before", code, sent->Amount);
    if (comparable && *balance == sent->BalanceAfter) {
        engine::Log::Info("Synchronisation: " + change + " reached the backend; not sent again");
        pending = Clamped(std::int64_t{pending} - sent->Amount);
    } else if (comparable && *balance == sent->BalanceBefore) {
        engine::Log::Info("Synchronisation: " + change + " did not reach the backend; sent again");
    } else {
        engine::Log::Error(fmt::format(
            "Synchronisation: cannot tell whether {} reached the backend (player {}, balance {} "
            "before it and {} after it; now player {}, balance {}); sent again",
            change, sent->PlayFabId, sent->BalanceBefore, sent->BalanceAfter, m_playFabId,
            balance ? std::to_string(*balance) : "unknown"));
    }
    sent.reset();
}

// Sends the gem change, then the lives change: both must reach the backend before the
// inventory is fetched, or the reconciliation would overwrite the local counts with backend
// values that lack them.
void PlayerProgressSync::SendPending(bool gems, std::function<void()> callback) {
    const std::string code = gems ? GEMS_CODE : LIVES_CODE;
    std::int32_t& pending = gems ? m_dataUser.CoinToSendBalance : m_dataUser.LifeToSendBalance;
    auto& sent = gems ? m_dataUser.CoinSentChange : m_dataUser.LifeSentChange;
    if (sent) {
        Settle(code, pending, sent);
        // The pending amount and the cleared mark are saved together, so a restart cannot take the
        // same change off twice.
        UserData::SaveData(m_dataUser);
    }
    // Zero may also result from Settle just above; the chain goes on without a backend call, and
    // the callback can run before SetUserUpdate returns.
    if (pending == 0) {
        if (gems) {
            SendPending(false, std::move(callback));
        } else if (callback) {
            callback();
        }
        return;
    }
    // The backend takes amounts as positive numbers; the lowest int32 has no positive twin.
    const std::int32_t amount = pending == INT32_MIN ? INT32_MAX : std::abs(pending);
    // For the lowest int32 this is -2147483647, so -1 stays pending after the answer and goes with
    // a later synchronisation.
    const std::int32_t change = pending > 0 ? amount : -amount;
    // An error answer also leaves this mark in the record, so the next login settles it the same
    // way as an interrupted call.
    if (const auto balance = LoginBalance(code)) {
        sent = UserStruct::SentChange{m_playFabId, change, *balance,
                                      Clamped(std::int64_t{*balance} + change)};
        UserData::SaveData(m_dataUser);
    }
    auto onSuccess = [this, owner = m_owner, gems, change,
                      callback](const ModifyUserVirtualCurrencyResult&) {
        if (!owner) {
            return;
        }
        std::int32_t& answered = gems ? m_dataUser.CoinToSendBalance : m_dataUser.LifeToSendBalance;
        // Takes off just what was sent, not the whole pending amount, so a remainder survives.
        answered = Clamped(std::int64_t{answered} - change);
        (gems ? m_dataUser.CoinSentChange : m_dataUser.LifeSentChange).reset();
        UserData::SaveData(m_dataUser);
        if (gems) {
            SendPending(false, callback);
        } else if (callback) {
            callback();
        }
    };
    if (pending > 0) {
        AddUserVirtualCurrencyRequest request;
        request.VirtualCurrency = code;
        request.Amount = amount;
        PlayFabClientAPI::AddUserVirtualCurrency(request, onSuccess, m_onError);
    } else {
        SubtractUserVirtualCurrencyRequest request;
        request.VirtualCurrency = code;
        request.Amount = amount;
        PlayFabClientAPI::SubtractUserVirtualCurrency(request, onSuccess, m_onError);
    }
}

void PlayerProgressSync::GetInfo(std::function<void()> callback) {
    GetPlayerCombinedInfoRequest request;
    request.InfoRequestParameters.GetUserAccountInfo = true;
    PlayFabClientAPI::GetPlayerCombinedInfo(
        request,
        [this, owner = m_owner, callback](const GetPlayerCombinedInfoResult& result) {
            if (!owner) {
                return;
            }
            if (callback) {
                callback();
            }
            // Without a payload the account information already in the record stays.
            if (result.InfoResultPayload) {
                m_dataUser.AccountInfo = result.InfoResultPayload->AccountInfo;
            }
            UserData::SaveData(m_dataUser);
        },
        m_onError);
}

void PlayerProgressSync::GetUserInventory(std::function<void()> callback) {
    PlayFabClientAPI::GetUserInventory(
        GetUserInventoryRequest{},
        [this, owner = m_owner, callback](const GetUserInventoryResult& result) {
            if (!owner) {
                return;
            }
            // Stored before the callback, as UpdatingUserStats reads it through Backend.
            m_dataUser.UserInventory = result;
            if (callback) {
                callback();
            }
        },
        m_onError);
}

std::optional<int> PlayerProgressSync::Backend(const std::string& code) const {
    if (!m_dataUser.UserInventory) {
        return std::nullopt;
    }
    const auto& currencies = m_dataUser.UserInventory->VirtualCurrency;
    const auto found = currencies.find(code);
    if (found == currencies.end()) {
        return std::nullopt;
    }
    return found->second;
}

void PlayerProgressSync::UpdatingUserStats() {
    using engine::PlayerPrefs;
    const auto level = Backend(LEVEL_CODE);
    const auto lives = Backend(LIVES_CODE);
    const auto gems = Backend(GEMS_CODE);
    // A title without one of its currencies leaves that local value alone rather than zeroing it.
    for (const auto& [code, value] :
         {std::pair{LEVEL_CODE, level}, std::pair{LIVES_CODE, lives}, std::pair{GEMS_CODE, gems}}) {
        if (!value) {
            engine::Log::Error(
                fmt::format("Synchronisation: the backend inventory has no \"{}\"", code));
        }
    }
    const int reached = PlayerPrefs::GetInt(REACHED_LEVEL_KEY);
    // The higher level wins: with 7 reached here and 5 on the backend, 2 are added there and the
    // local level keys stay; with 3 here and 5 there, SaveLevel raises the local side.
    if (level && *level < reached) {
        AddUserVirtualCurrencyRequest request;
        request.VirtualCurrency = LEVEL_CODE;
        request.Amount = reached - *level;
        PlayFabClientAPI::AddUserVirtualCurrency(request, {}, m_onError);
    }
    // Lives and gems have no such comparison: the backend value replaces the local one, whose
    // pending changes were sent earlier in the chain.
    if (lives) {
        PlayerPrefs::SetInt(LIVES_KEY, *lives);
    }
    if (gems) {
        PlayerPrefs::SetInt(GEMS_KEY, *gems);
    }
    if (level && (reached < *level || !PlayerPrefs::HasKey(REACHED_LEVEL_KEY))) {
        SaveLevel();
    }
    PlayerPrefs::Save();
}

void PlayerProgressSync::SaveLevel() {
    const auto level = Backend(LEVEL_CODE);
    if (!level) {
        return;
    }
    // At backend level 4, levels 1 to 3 get their stars under keys such as Level.001.StarsCount,
    // and both level keys become 4. At level 1 or below the loop does not run and nothing is
    // written.
    for (int n = 1; n < *level; ++n) {
        engine::PlayerPrefs::SetInt(fmt::format("Level.{:03}.StarsCount", n), RESTORED_STARS);
        engine::PlayerPrefs::SetInt(REACHED_LEVEL_KEY, *level);
        engine::PlayerPrefs::SetInt(OPEN_LEVEL_KEY, *level);
    }
}
