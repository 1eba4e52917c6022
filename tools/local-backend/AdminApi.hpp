// The admin endpoints under /admin/: list and seed players, set and clear faults. Only for
// clients on loopback; LocalBackend checks that with IsLoopbackAddress before calling in. Any
// thread.
#pragma once

#include "local-backend/Faults.hpp"
#include "local-backend/PlayerStore.hpp"
#include "local-backend/Time.hpp"
#include "local-backend/TitleConfig.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace local_backend {

// True for 127.0.0.0/8, ::1 and IPv4-mapped 127.x addresses, as the peer's address is written
// by the socket layer; false for anything else, including names and malformed text.
bool IsLoopbackAddress(std::string_view address);

struct AdminReply {
    int status = 200;
    nlohmann::json body;
};

class AdminApi {
public:
    AdminApi(PlayerStore& store, Faults& faults, const TitleConfig& title, Clock clock);

    AdminReply ListPlayers();
    // {"CustomId", "VirtualCurrency": {code: balance}}: the player of that custom id, made if
    // needed, with the given balances set.
    AdminReply UpsertPlayer(std::string_view body);
    AdminReply SetFault(std::string_view body);
    AdminReply ListFaults();
    AdminReply ClearFaults();

private:
    nlohmann::json Entry(const PlayerRecord& player);

    PlayerStore& m_store;
    Faults& m_faults;
    const TitleConfig& m_title;
    Clock m_clock;
};

} // namespace local_backend
