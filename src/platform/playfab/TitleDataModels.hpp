// Client models of the title's key-value data as a game client reads it.
//
// Plain data; any thread. `OverrideLabel` is not offered: the backend ignores it from clients.
#pragma once

#include "platform/playfab/ModelJson.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PlayFab::ClientModels {

struct GetTitleDataRequest {
    // Unset asks for every key; an empty list asks for none.
    std::optional<std::vector<std::string>> Keys;

    bool operator==(const GetTitleDataRequest&) const = default;
};

struct GetTitleDataResult {
    // Values are text, JSON included; keys that do not exist are absent.
    std::map<std::string, std::string> Data;

    bool operator==(const GetTitleDataResult&) const = default;
};

PLAYFAB_JSON_DECLARE(GetTitleDataRequest);
PLAYFAB_JSON_DECLARE(GetTitleDataResult);

} // namespace PlayFab::ClientModels
