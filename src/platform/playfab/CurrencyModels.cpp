/*
 * Supplies the JSON conversions of the inventory and currency models, where an inventory result
 * converts its items and recharge times through those models' own conversions.
 */
#include "platform/playfab/CurrencyModels.hpp"

namespace PlayFab::ClientModels {

// UnitPrice is a plain number, so it is written even at 0, whereas empty BundleContents and
// CustomData are left out.
PLAYFAB_JSON_DEFINE(ItemInstance, ItemId, ItemInstanceId, ItemClass, CatalogVersion, DisplayName,
                    Annotation, BundleParent, UnitCurrency, PurchaseDate, Expiration, RemainingUses,
                    UsesIncrementedBy, UnitPrice, BundleContents, CustomData)
PLAYFAB_JSON_DEFINE(VirtualCurrencyRechargeTime, SecondsToRecharge, RechargeTime, RechargeMax)
PLAYFAB_JSON_DEFINE_EMPTY(GetUserInventoryRequest)
PLAYFAB_JSON_DEFINE(GetUserInventoryResult, Inventory, VirtualCurrency,
                    VirtualCurrencyRechargeTimes)
PLAYFAB_JSON_DEFINE(AddUserVirtualCurrencyRequest, VirtualCurrency, Amount)
PLAYFAB_JSON_DEFINE(SubtractUserVirtualCurrencyRequest, VirtualCurrency, Amount)
PLAYFAB_JSON_DEFINE(ModifyUserVirtualCurrencyResult, PlayFabId, VirtualCurrency, BalanceChange,
                    Balance)

} // namespace PlayFab::ClientModels
