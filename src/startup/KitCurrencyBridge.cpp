#include "startup/KitCurrencyBridge.hpp"

#include "backend/UserData.hpp"
#include "framework/core/DataController.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <typeinfo>

namespace {

using Project::Shared::Scripts::UserData;
using Project::Shared::Scripts::Structs::UserStruct;

// A balance pinned at its limit still says "send this much" rather than wrapping to the
// opposite sign.
void AddToBalance(std::int32_t& balance, int delta) {
    const std::int64_t sum = std::int64_t{balance} + delta;
    balance = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void KitCurrencyBridge::Install() {
    kit::CurrencyManager::SetListenerFactory([] { return std::make_unique<KitCurrencyBridge>(); });
}

void KitCurrencyBridge::OnCreated() {
    m_record = UserData::GetData();
}

// Without a save in this process the data store holds no record; its empty default would make the
// next gain overwrite the stored balances and account, so the record read at creation stands.
void KitCurrencyBridge::OnFirstFrame() {
    if (Vantrel::DataController::GetAll().contains(typeid(UserStruct))) {
        m_record = Vantrel::DataController::Get<UserStruct>();
    }
}

void KitCurrencyBridge::OnGemsChanged(int appliedDelta) {
    AddToBalance(m_record.CoinToSendBalance, appliedDelta);
    UserData::SaveData(m_record);
}

void KitCurrencyBridge::OnLivesChanged(int appliedDelta) {
    AddToBalance(m_record.LifeToSendBalance, appliedDelta);
    UserData::SaveData(m_record);
}
