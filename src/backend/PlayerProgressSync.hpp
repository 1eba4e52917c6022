// The synchronisation of the player's progress with the backend after a login: the pending gem
// and lives changes are sent, the account information and the inventory fetched, and the
// highest level, gems and lives reconciled with the kit's keys in the persistent store.
//
// Main thread only. Each step starts the next from its success callback; an error goes to the
// error handler and the chain stops. Callbacks that arrive after the owner is gone do nothing,
// except errors, which still reach the handler (it must not need the owner).
#pragma once

#include "backend/UserStruct.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "platform/playfab/PlayFabError.hpp"

#include <functional>
#include <optional>
#include <string>

class PlayerProgressSync {
public:
    using UserStruct = Project::Shared::Scripts::Structs::UserStruct;
    using ErrorHandler = std::function<void(const PlayFab::PlayFabError&)>;

    // `dataUser` is the owner's working copy of the local user record.
    PlayerProgressSync(engine::Component& owner, UserStruct& dataUser, ErrorHandler onError);

    // Re-reads the record and sends each pending change, gems first, clearing and saving each
    // once the backend accepted it; then `callback`.
    void SetUserUpdate(std::function<void()> callback);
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
    std::optional<int> Backend(const std::string& code) const;

    engine::Ref<engine::Component> m_owner;
    UserStruct& m_dataUser;
    ErrorHandler m_onError;
};
