/*
 * Turns admin requests into calls on the player store and the fault list, and packs the results as
 * a status and a JSON body. A request body is parsed and checked in full before anything is
 * stored, so a 400 reply means that nothing was changed. Player replies go through Entry, which
 * reads the balances from the store at that moment. The store, fault list and title configuration
 * are held by reference and must outlive the object.
 */
#include "local-backend/AdminApi.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <limits>
#include <netinet/in.h>
#include <string>

namespace local_backend {
namespace {

AdminReply BadRequest(std::string message) {
    return {400, {{"error", std::move(message)}}};
}

// Parsing runs with exceptions off, so malformed text comes back as a discarded value. That case
// and valid JSON of another kind, such as [1], both end in nullopt with `error` filled in.
std::optional<nlohmann::json> ParseObject(std::string_view body, std::string& error) {
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    return parsed;
}

std::string CodeList(const Balances& currencies) {
    std::string list;
    for (const auto& [code, initial] : currencies) {
        list += (list.empty() ? "" : ", ") + code;
    }
    return list.empty() ? "none" : list;
}

} // namespace

bool IsLoopbackAddress(std::string_view address) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(address);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) {
            return true;
        }
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

AdminApi::AdminApi(PlayerStore& store, Faults& faults, const TitleConfig& title, Clock clock)
    : m_store(store), m_faults(faults), m_title(title), m_clock(ClockOrSystem(std::move(clock))) {}

nlohmann::json AdminApi::Entry(const PlayerRecord& player) {
    // The two optional fields start as null, so a client finds the same keys whether or not a
    // value is set.
    nlohmann::json entry{
        {"PlayFabId", player.playFabId},
        {"CustomIds", player.customIds},
        {"GoogleId", nullptr},
        {"DisplayName", nullptr},
        {"VirtualCurrency", m_store.TitleBalances(player.playFabId, m_title.currencies)}};
    if (player.google) {
        entry["GoogleId"] = player.google->googleId;
    }
    if (player.displayName) {
        entry["DisplayName"] = *player.displayName;
    }
    return entry;
}

AdminReply AdminApi::ListPlayers() {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& player : m_store.All()) {
        list.push_back(Entry(player));
    }
    return {200, std::move(list)};
}

AdminReply AdminApi::UpsertPlayer(std::string_view body) {
    std::string error;
    const auto request = ParseObject(body, error);
    if (!request) {
        return BadRequest(error);
    }
    const auto customId = request->find("CustomId");
    // The is_string test has to come before get_ref, which throws on a value of another type.
    if (customId == request->end() || !customId->is_string() ||
        customId->get_ref<const std::string&>().empty() ||
        customId->get_ref<const std::string&>().size() > 100) {
        return BadRequest("CustomId must be a string of 1 to 100 characters");
    }
    Balances balances;
    if (const auto currency = request->find("VirtualCurrency");
        currency != request->end() && !currency->is_null()) {
        if (!currency->is_object()) {
            return BadRequest("VirtualCurrency must be an object of currency code -> balance");
        }
        for (const auto& [code, balance] : currency->items()) {
            if (!m_title.currencies.contains(code)) {
                return BadRequest(fmt::format("the title has no currency \"{}\" (it has {})", code,
                                              CodeList(m_title.currencies)));
            }
            using Limits = std::numeric_limits<std::int32_t>;
            // Unsigned values are compared as unsigned, so one above the signed 64-bit range is
            // refused rather than wrapped. 2147483647 passes and 2147483648 does not; 5.0 fails
            // too, as it is held as a floating-point value.
            const bool fits = balance.is_number_unsigned()
                                  ? balance.get<std::uint64_t>() <= std::uint64_t{Limits::max()}
                                  : balance.is_number_integer() &&
                                        balance.get<std::int64_t>() >= Limits::min() &&
                                        balance.get<std::int64_t>() <= Limits::max();
            if (!fits) {
                return BadRequest(fmt::format(
                    "the balance of {} must be a whole number in the 32-bit range", code));
            }
            balances[code] = static_cast<std::int32_t>(balance.get<std::int64_t>());
        }
    }
    // Comes before SetBalances, which needs the player's id. Without a VirtualCurrency member, or
    // with null, the balances passed on are an empty map.
    const auto account = m_store.FindOrCreateByCustomId(customId->get<std::string>(), true,
                                                        m_title.currencies, m_clock());
    m_store.SetBalances(account->playFabId, balances);
    const auto player = m_store.Find(account->playFabId);
    return {200, Entry(*player)};
}

AdminReply AdminApi::SetFault(std::string_view body) {
    std::string error;
    const auto request = ParseObject(body, error);
    if (!request) {
        return BadRequest(error);
    }
    auto fault = Faults::FromJson(*request, error);
    if (!fault) {
        return BadRequest(error);
    }
    // Described before Set, because the second half of the fault is moved away there.
    nlohmann::json described = Faults::ToJson(fault->first, fault->second);
    m_faults.Set(fault->first, std::move(fault->second));
    return {200, std::move(described)};
}

AdminReply AdminApi::ListFaults() {
    return {200, m_faults.List()};
}

AdminReply AdminApi::ClearFaults() {
    m_faults.Clear();
    return {200, nlohmann::json::object()};
}

} // namespace local_backend
