// Google Play Games sign-in on this machine. Initialise it with a client configuration,
// activate it as the engine's social platform, then authenticate the local user. Sign-in is
// answered by a sign-in endpoint (the local backend's, which issues single-use server auth
// codes) or by a setting: succeed, cancel, or fail with a message.
//
// Main thread only. Completions come on a later frame. The server auth code never reaches the
// log.
#pragma once

#include "engine/Social.hpp"
#include "platform/gpgs/PlayGamesClientConfiguration.hpp"

#include <memory>
#include <string>

namespace GooglePlayGames {

struct SignInSettings {
    enum class Outcome { Succeed, Cancel, Fail };
    Outcome outcome = Outcome::Succeed;
    // The sign-in endpoint that issues server auth codes; empty: succeed without one.
    std::string endpoint;
    // The player to sign in as; empty: the endpoint's own player.
    std::string playerName;
    // The message of a failed sign-in.
    std::string failMessage = "Falha no login";
    // Identifiers of the application and of the web client its server auth codes are for.
    std::string applicationId;
    std::string webClientId;
};

class PlayGamesPlatform final : public engine::ISocialPlatform,
                                public std::enable_shared_from_this<PlayGamesPlatform> {
public:
    static constexpr const char* CANCELLED_MESSAGE = "Login cancelado pelo jogador";

    static void Configure(SignInSettings settings);
    static void InitializeInstance(PlayGamesClientConfiguration configuration);
    static void Activate();
    static PlayGamesPlatform& Instance();
    static bool DebugLogEnabled;

    engine::ILocalUser& LocalUser() override;
    // The server auth code of the last successful sign-in; empty before one.
    std::string GetServerAuthCode() const;
    const PlayGamesClientConfiguration& Configuration() const { return m_configuration; }
    bool IsInitialized() const { return m_initialized; }

    PlayGamesPlatform();
    ~PlayGamesPlatform() override;

private:
    class User;
    void Debug(const std::string& line) const;

    SignInSettings m_settings;
    PlayGamesClientConfiguration m_configuration;
    bool m_initialized = false;
    std::unique_ptr<User> m_user;
};

} // namespace GooglePlayGames
