// The Client operations this server answers (POST /Client/NAME): logins, identity links,
// display names, combined info, inventory, virtual currency and title data. Any thread: the
// state it changes lives in PlayerStore and GoogleSignIn.
#pragma once

#include "local-backend/GoogleSignIn.hpp"
#include "local-backend/IdMaker.hpp"
#include "local-backend/PlayerStore.hpp"
#include "local-backend/RequestReader.hpp"
#include "local-backend/Time.hpp"
#include "local-backend/TitleConfig.hpp"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace local_backend {

bool IsClientOperation(std::string_view operation);

// What InfoRequestParameters asks for; a missing flag reads as false.
struct InfoRequest {
    bool accountInfo = false;
    bool inventory = false;
    bool virtualCurrency = false;
    bool titleData = false;
    std::optional<std::vector<std::string>> titleDataKeys;
};

class ClientApi {
public:
    static constexpr std::chrono::hours TICKET_LIFETIME{24};

    // `title` already has its "{base}" replaced.
    // Tickets and tokens come from `ids`, which must outlive this.
    ClientApi(PlayerStore& store, GoogleSignIn& google, TitleConfig title, std::string titleId,
              Clock clock, IdMaker& ids);

    // Answers one call of a known operation with the success envelope's `data`; throws
    // ApiError. `ticket` is the X-Authorization header, when the request had one.
    nlohmann::json Call(const std::string& operation, std::string_view body,
                        const std::optional<std::string>& ticket);

private:
    nlohmann::json LoginWithCustomID(const nlohmann::json& body);
    nlohmann::json LoginWithGoogleAccount(const nlohmann::json& body);
    nlohmann::json LinkCustomID(const std::string& caller, const nlohmann::json& body);
    nlohmann::json UpdateUserTitleDisplayName(const std::string& caller,
                                              const nlohmann::json& body);
    nlohmann::json GetPlayerCombinedInfo(const std::string& caller, const nlohmann::json& body);
    nlohmann::json GetUserInventory(const std::string& caller, const nlohmann::json& body);
    nlohmann::json ChangeVirtualCurrency(const std::string& caller, const nlohmann::json& body,
                                         bool add);
    nlohmann::json GetTitleData(const std::string& caller, const nlohmann::json& body);

    std::string Authenticate(const std::optional<std::string>& ticket);
    void CheckTitleId(const std::string& titleId) const;
    nlohmann::json LoginResult(const LoginAccount& account, const std::optional<InfoRequest>& info);
    nlohmann::json Payload(const PlayerRecord& player, const InfoRequest& info, bool own);
    nlohmann::json TitleData(const std::optional<std::vector<std::string>>& keys) const;

    PlayerStore& m_store;
    GoogleSignIn& m_google;
    const TitleConfig m_title;
    const std::string m_titleId;
    const Clock m_clock;
    IdMaker& m_ids;
};

} // namespace local_backend
