/*
 * Defines the JSON conversions of the title data request and result.
 */
#include "platform/playfab/TitleDataModels.hpp"

namespace PlayFab::ClientModels {

PLAYFAB_JSON_DEFINE(GetTitleDataRequest, Keys)
PLAYFAB_JSON_DEFINE(GetTitleDataResult, Data)

} // namespace PlayFab::ClientModels
