#include "local-backend/GoogleSignIn.hpp"

#include "local-backend/Crypto.hpp"

#include <cstdint>
#include <fmt/format.h>

namespace local_backend {

GoogleSignIn::GoogleSignIn(Clock clock, IdMaker& ids)
    : m_clock(ClockOrSystem(std::move(clock))), m_ids(ids) {}

std::string GoogleSignIn::IssueCode(const std::string& playerName) {
    const std::string code = "4/" + m_ids.Hex(24, "google code " + playerName);
    const TimePoint now = m_clock();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_codes, [now](const auto& entry) { return entry.second.expires <= now; });
    m_codes[Sha256Hex(code)] =
        Issued{GoogleIdentity{GoogleIdFor(playerName), playerName}, now + CODE_LIFETIME};
    return code;
}

std::optional<GoogleIdentity> GoogleSignIn::Redeem(const std::string& code) {
    const TimePoint now = m_clock();
    std::lock_guard lock(m_mutex);
    const auto it = m_codes.find(Sha256Hex(code));
    if (it == m_codes.end()) {
        return std::nullopt;
    }
    Issued issued = std::move(it->second);
    // Moved out first because erasing invalidates the iterator; an expired code is removed too.
    m_codes.erase(it);
    if (issued.expires <= now) {
        return std::nullopt;
    }
    return issued.identity;
}

std::string GoogleSignIn::GoogleIdFor(std::string_view playerName) {
    const std::string digest = Sha256Hex(playerName);
    // Google ids are 21 decimal digits starting with 1; 20 more from the digest's first 64 bits.
    const std::uint64_t value = std::stoull(digest.substr(0, 16), nullptr, 16);
    // The largest 64-bit value has 20 digits, so padding fixes the length: a digest starting
    // 000000000000000a gives 1, eighteen zeros, then 10.
    return fmt::format("1{:020}", value);
}

} // namespace local_backend
