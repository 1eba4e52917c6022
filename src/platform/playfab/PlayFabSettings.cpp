/*
 * Builds a call's address from the base address or, when that is empty, from the title id.
 */
#include "platform/playfab/PlayFabSettings.hpp"

namespace PlayFab {

std::string PlayFabSettings::OperationUrl(const std::string& operation) {
    std::string base = BaseAddress;
    if (base.empty()) {
        if (TitleId.empty()) {
            return {};
        }
        base = "https://" + TitleId + ".playfabapi.com";
    }
    // Drops several slashes too, so that the join below gives one.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/Client/" + operation;
}

} // namespace PlayFab
