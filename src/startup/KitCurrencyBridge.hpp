// The kit's currency manager integrated with the local user record: every change of gems or
// lives the kit applies is added to the record's pending balances and the record is saved, so
// that the change is sent to the backend later.
//
// Main thread only.
#pragma once

#include "backend/UserStruct.hpp"
#include "platform/kit/CurrencyManager.hpp"

class KitCurrencyBridge final : public kit::ICurrencyListener {
public:
    // Gives every currency manager the kit creates from now on a bridge of its own.
    static void Install();

    // Takes the stored record ("PD"); saves nothing.
    void OnCreated() override;
    // Takes the data store's record, which a login in between may have replaced, when it holds
    // one; saves nothing.
    void OnFirstFrame() override;
    void OnGemsChanged(int appliedDelta) override;
    void OnLivesChanged(int appliedDelta) override;

    const Project::Shared::Scripts::Structs::UserStruct& Record() const { return m_record; }

private:
    Project::Shared::Scripts::Structs::UserStruct m_record;
};
