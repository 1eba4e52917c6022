// Result data as the PlayFab client decodes it (a success envelope's `data`), read into every
// result model the client uses. A nlohmann exception is how the client learns that a result is
// unreadable; anything else is a fault. A model that reads must write JSON that reads back into
// the same model.
#include "platform/playfab/AccountModels.hpp"
#include "platform/playfab/CurrencyModels.hpp"
#include "platform/playfab/LoginModels.hpp"
#include "platform/playfab/PlayerCombinedInfoModels.hpp"
#include "platform/playfab/TitleDataModels.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace PlayFab::ClientModels;

template <class Result>
void Decode(const nlohmann::json& data) {
    Result result;
    try {
        data.get_to(result);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    const nlohmann::json written = result;
    const nlohmann::json rewritten = written.get<Result>();
    if (rewritten != written) {
        std::fprintf(stderr, "read back differently:\n%s\n%s\n", written.dump().c_str(),
                     rewritten.dump().c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    Decode<LoginResult>(json);
    Decode<LinkCustomIDResult>(json);
    Decode<UpdateUserTitleDisplayNameResult>(json);
    Decode<GetPlayerCombinedInfoResult>(json);
    Decode<GetUserInventoryResult>(json);
    Decode<ModifyUserVirtualCurrencyResult>(json);
    Decode<GetTitleDataResult>(json);
    return 0;
}
