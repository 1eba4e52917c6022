// What the application asks of Google Play Games sign-in: OAuth scopes, a server auth code
// (with or without a forced refresh) and an ID token. Built with its `Builder`.
#pragma once

#include <string>
#include <vector>

namespace GooglePlayGames {

struct PlayGamesClientConfiguration {
    std::vector<std::string> Scopes;
    bool RequestServerAuthCode = false;
    bool ForceRefresh = false;
    bool RequestIdToken = false;

    class Builder;
};

class PlayGamesClientConfiguration::Builder {
public:
    Builder& AddOauthScope(std::string scope) {
        m_config.Scopes.push_back(std::move(scope));
        return *this;
    }
    Builder& RequestServerAuthCode(bool forceRefresh) {
        m_config.RequestServerAuthCode = true;
        m_config.ForceRefresh = forceRefresh;
        return *this;
    }
    Builder& RequestIdToken() {
        m_config.RequestIdToken = true;
        return *this;
    }
    PlayGamesClientConfiguration Build() const { return m_config; }

private:
    PlayGamesClientConfiguration m_config;
};

} // namespace GooglePlayGames
