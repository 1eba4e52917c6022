// The stand-in for Google's sign-in: hands out server auth codes for a named player, which
// LoginWithGoogleAccount redeems once within ten minutes. Codes live in memory only. Any thread.
#pragma once

#include "local-backend/IdMaker.hpp"
#include "local-backend/PlayerStore.hpp"
#include "local-backend/Time.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace local_backend {

class GoogleSignIn {
public:
    static constexpr std::chrono::minutes CODE_LIFETIME{10};

    // Codes come from `ids`, which must outlive this.
    GoogleSignIn(Clock clock, IdMaker& ids);

    // A fresh single-use code for the player of that name.
    std::string IssueCode(const std::string& playerName);
    // The identity behind `code`, once; nullopt for an unknown, used or expired code.
    std::optional<GoogleIdentity> Redeem(const std::string& code);

    // A stable 21-digit id, like Google's, derived from the name.
    static std::string GoogleIdFor(std::string_view playerName);

private:
    struct Issued {
        GoogleIdentity identity;
        TimePoint expires;
    };

    Clock m_clock;
    IdMaker& m_ids;
    std::mutex m_mutex;
    // By the code's hash, so that a memory dump does not hand out live codes.
    std::unordered_map<std::string, Issued> m_codes;
};

} // namespace local_backend
