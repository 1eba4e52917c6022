// The synchronisation of the player's progress with the backend after a login: the pending gem
// and lives changes are sent, the account information and the inventory fetched, and the
// highest level, gems and lives reconciled with the kit's keys in the persistent store.
//
// A pending change is sent at most once: before its call leaves, the record saves it together
// with the balance it must lead to (from the balance the login reported). A start that finds such
// a saved change, because the device never saw the answer (killed, timed out), compares it with
// the balance its own login reports, for the same player:
// - equal to the balance the change leads to: it reached the backend, and is not sent again;
// - equal to the balance before it: it did not, and is sent again;
// - anything else (the balance also changed for another reason: another device, a recharge on
//   the backend; or another player is signed in): nobody can tell, and it is sent again, with an
//   error line: in doubt a change may count twice, but it is never lost.
// Its limits: a backend that commits a change only after the next login has read the balance
// (an answer slower than the time-out, then an immediate restart) sees it sent twice; a change
// that did not arrive while other changes moved the balance by exactly its amount is taken as
// arrived. A login that carries no balance for a currency leaves that change unguarded.
//
// Main thread only. Each step starts the next from its success callback; an error goes to the
// error handler and the chain stops. Callbacks that arrive after the owner is gone do nothing,
// except errors, which still reach the handler (it must not need the owner).
#pragma once

#include "backend/LoginResponse.hpp"
#include "backend/UserStruct.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "platform/playfab/PlayFabError.hpp"
#include "platform/playfab/PlayerCombinedInfoModels.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class PlayerProgressSync {
public:
    using UserStruct = Project::Shared::Scripts::Structs::UserStruct;
    using ErrorHandler = std::function<void(const PlayFab::PlayFabError&)>;

    // `dataUser` is the owner's working copy of the local user record.
    PlayerProgressSync(engine::Component& owner, UserStruct& dataUser, ErrorHandler onError);

    // What every login that leads to a synchronisation asks for: the currency balances, which
    // tell whether a change sent before reached the backend.
    static PlayFab::ClientModels::GetPlayerCombinedInfoRequestParams LoginInfoRequest();

    // Re-reads the record, settles any change sent before against the balances of `login`, and
    // sends each pending change, gems first, clearing and saving each once the backend accepted
    // it; then `callback`.
    void SetUserUpdate(const Kavrik::Backend::LoginResponse& login, std::function<void()> callback);
    // Fetches the account information; `callback` runs before it is stored and saved.
    void GetInfo(std::function<void()> callback);
    // Fetches the inventory into the working copy (not saved); then `callback`.
    void GetUserInventory(std::function<void()> callback);
    // Reconciles level, gems and lives; does not wait for the level increase it may send.
    void UpdatingUserStats();
    // Restores every level below the backend's with 3 stars.
    void SaveLevel();

private:
    void SendPending(bool gems, std::function<void()> callback);
    // Clears the saved change of `code`, taking it off the pending balance when it had arrived.
    void Settle(const std::string& code, std::int32_t& pending,
                std::optional<UserStruct::SentChange>& sent);
    std::optional<std::int32_t> LoginBalance(const std::string& code) const;
    std::optional<int> Backend(const std::string& code) const;

    engine::Ref<engine::Component> m_owner;
    UserStruct& m_dataUser;
    ErrorHandler m_onError;
    // Of the login that started the running synchronisation.
    std::string m_playFabId;
    std::map<std::string, std::int32_t> m_loginBalances;
};
