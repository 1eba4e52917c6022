/*
 * Signs the local player in, either by posting to a configured endpoint or from settings alone.
 * One shared platform object holds the settings, the configuration and the user, and the user
 * reads them through a reference to it. Configure and InitializeInstance fill that object first;
 * until it is initialised, an attempt is answered with a failure. A successful sign-in by either
 * route ends in Succeed, which stores the player's details and the code that GetServerAuthCode
 * returns, and then the caller's callback runs.
 */
#include "platform/gpgs/PlayGamesPlatform.hpp"

#include "engine/Identifiers.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/WebRequest.hpp"

#include <nlohmann/json.hpp>

namespace GooglePlayGames {
namespace {

// Owned by a shared_ptr from the start because shared_from_this, used by the requests below, needs
// one.
std::shared_ptr<PlayGamesPlatform>& TheInstance() {
    static auto instance = std::make_shared<PlayGamesPlatform>();
    return instance;
}

std::string OfflineCode() {
    return "offline-" + engine::Identifiers::Hex(8, "offline code");
}

// Puts the answer off to a posted task, so that the caller's callback does not run inside its own
// call to Authenticate.
void Later(std::function<void()> work) {
    engine::Runtime::Current().PostToMainThread(std::move(work));
}

} // namespace

bool PlayGamesPlatform::DebugLogEnabled = false;

class PlayGamesPlatform::User final : public engine::ILocalUser {
public:
    explicit User(PlayGamesPlatform& platform) : m_platform(platform) {}

    bool Authenticated() const override { return m_authenticated; }
    std::string UserName() const override { return m_userName; }
    std::string Id() const override { return m_id; }
    std::shared_ptr<engine::Texture> Image() const override { return m_image; }

    void Authenticate(std::function<void(bool, std::string)> done) override;

    std::string serverAuthCode;

private:
    void SignIn(std::function<void(bool, std::string)> done);
    void Succeed(std::string name, std::string id, std::string code, std::string avatarUrl);

    PlayGamesPlatform& m_platform;
    bool m_authenticated = false;
    std::string m_userName;
    std::string m_id;
    std::shared_ptr<engine::Texture> m_image;
};

void PlayGamesPlatform::User::Authenticate(std::function<void(bool, std::string)> done) {
    // The callback may be empty; the wrapper makes report callable on every path below.
    auto report = [done = std::move(done)](bool success, std::string message) {
        if (done) {
            done(success, std::move(message));
        }
    };
    const SignInSettings& settings = m_platform.m_settings;
    if (!m_platform.m_initialized) {
        Later([report] { report(false, "O Google Play Games não foi iniciado"); });
        return;
    }
    m_platform.Debug("authenticating");
    switch (settings.outcome) {
    case SignInSettings::Outcome::Cancel:
        Later([report] { report(false, CANCELLED_MESSAGE); });
        return;
    case SignInSettings::Outcome::Fail:
        // The message is copied now, since Configure may replace the settings before the posted
        // task runs.
        Later([report, message = settings.failMessage] { report(false, message); });
        return;
    case SignInSettings::Outcome::Succeed:
        SignIn(report);
        return;
    }
}

void PlayGamesPlatform::User::SignIn(std::function<void(bool, std::string)> report) {
    const SignInSettings& settings = m_platform.m_settings;
    // Without an endpoint the player is made up here: id local-player, the configured name or
    // Jogador, and a code starting with offline-, so GetServerAuthCode is not empty afterwards.
    if (settings.endpoint.empty()) {
        Later([this, report, name = settings.playerName] {
            Succeed(name.empty() ? "Jogador" : name, "local-player", OfflineCode(), {});
            report(true, {});
        });
        return;
    }
    // Starts as an object so that an absent player name posts {} and not null.
    nlohmann::json body = nlohmann::json::object();
    if (!settings.playerName.empty()) {
        body["PlayerName"] = settings.playerName;
    }
    auto request = engine::WebRequest::Post(settings.endpoint, body.dump());
    request->SetTimeout(10);
    // Weak, so that a request under way does not keep the platform alive. The listener tests it
    // before touching this, because the user dies with the platform.
    std::weak_ptr<PlayGamesPlatform> owner = m_platform.shared_from_this();
    // The request comes back as the argument: capturing it would keep it alive for ever.
    request->Completed.AddListener([this, owner, report](engine::AsyncOperation& done) {
        const auto* request = static_cast<const engine::WebRequest*>(&done);
        if (owner.expired()) {
            return;
        }
        if (request->GetResult() != engine::WebRequest::Result::Success) {
            // The transport's words are English and may name the address: the log's, not the
            // player's.
            engine::Log::Error("GPGS: sign-in failed: " + request->GetErrorForLog());
            report(false, "Não foi possível entrar com o Google Play Games");
            return;
        }
        // With exceptions off, text that is not JSON gives a discarded value, which fails
        // is_object and ends like an answer without a code.
        const auto answer = nlohmann::json::parse(request->GetText(), nullptr, false);
        if (!answer.is_object() || !answer.contains("ServerAuthCode") ||
            !answer["ServerAuthCode"].is_string()) {
            engine::Log::Error("GPGS: sign-in failed: the sign-in service sent no code");
            report(false, "Não foi possível entrar com o Google Play Games");
            return;
        }
        // A missing name, id or avatar address becomes an empty string. Succeed comes before
        // report so that the callback already sees the new user and code.
        Succeed(answer.value("PlayerName", ""), answer.value("PlayerId", ""),
                answer["ServerAuthCode"].get<std::string>(), answer.value("AvatarUrl", ""));
        report(true, {});
    });
    request->Send();
}

void PlayGamesPlatform::User::Succeed(std::string name, std::string id, std::string code,
                                      std::string avatarUrl) {
    m_authenticated = true;
    m_userName = std::move(name);
    m_id = std::move(id);
    serverAuthCode = std::move(code);
    m_platform.Debug("signed in as " + m_userName);
    // Success is reported without waiting for the avatar; a failed download leaves m_image as it
    // was.
    if (avatarUrl.empty()) {
        return;
    }
    auto request = engine::WebRequest::Get(std::move(avatarUrl));
    request->SetTimeout(10);
    auto handler = std::make_unique<engine::DownloadHandlerTexture>();
    // The request takes the handler over, so a raw pointer is kept for the listener, which runs
    // while that request still exists.
    auto* texture = handler.get();
    request->SetDownloadHandler(std::move(handler));
    std::weak_ptr<PlayGamesPlatform> owner = m_platform.shared_from_this();
    request->Completed.AddListener([this, owner, texture](engine::AsyncOperation&) {
        if (!owner.expired() && texture->GetTexture()) {
            m_image = texture->GetTexture();
        }
    });
    request->Send();
}

// ---- PlayGamesPlatform ----------------------------------------------------------------------

PlayGamesPlatform::PlayGamesPlatform() : m_user(std::make_unique<User>(*this)) {}

// Defined here, where User is complete, because unique_ptr needs the full type to delete it.
PlayGamesPlatform::~PlayGamesPlatform() = default;

// Replaces all settings at once; Authenticate reads them when called, so a change applies from the
// next sign-in.
void PlayGamesPlatform::Configure(SignInSettings settings) {
    Instance().m_settings = std::move(settings);
}

void PlayGamesPlatform::InitializeInstance(PlayGamesClientConfiguration configuration) {
    PlayGamesPlatform& platform = Instance();
    platform.m_configuration = std::move(configuration);
    platform.m_initialized = true;
}

void PlayGamesPlatform::Activate() {
    engine::Social::SetActive(TheInstance());
}

PlayGamesPlatform& PlayGamesPlatform::Instance() {
    return *TheInstance();
}

engine::ILocalUser& PlayGamesPlatform::LocalUser() {
    return *m_user;
}

std::string PlayGamesPlatform::GetServerAuthCode() const {
    return m_user->serverAuthCode;
}

void PlayGamesPlatform::Debug(const std::string& line) const {
    if (DebugLogEnabled) {
        engine::Log::Info("GPGS: " + line);
    }
}

} // namespace GooglePlayGames
