/*
 * These tests open the Google sign-in scene and check what it sends to PlayFab, in which order,
 * and what it leaves on the device. Requests go from the PlayFab client to a recording proxy,
 * which notes each call and passes it to the local backend over TLS. Opening the scene logs in
 * with the device identifier and then synchronises; tapping the button logs in with a Google code
 * and synchronises again. Since calls are noted when they arrive, before their answers, tests wait
 * for a number of calls and then run further frames before they compare results.
 */
#include "backend/GoogleLogin.hpp"

#include "app/scenes/Scenes.hpp"
#include "backend/UserData.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Social.hpp"
#include "engine/Text.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "support/Dialogs.hpp"
#include "support/ShellBackendTest.hpp"
#include "support/TestHttpServer.hpp"

#include <gmock/gmock.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using engine::PlayerPrefs;
using GooglePlayGames::PlayGamesPlatform;
using Outcome = GooglePlayGames::SignInSettings::Outcome;
using Project::Shared::Scripts::UserData;
using testing::ElementsAre;
using testing_support::FindOpenDialog;

// The operation is the last part of the request path, and the body is the parsed JSON that was
// sent with it.
struct Call {
    std::string operation;
    nlohmann::json body;
};

// Stands between the PlayFab client and the local backend, noting every Client call it passes
// on, so that a test sees which calls were made and in which order.
class RecordingProxy {
public:
    // The backend's port and certificate path are copied here, so the backend must already have
    // both when the proxy is built.
    explicit RecordingProxy(const local_backend::LocalBackend& backend)
        : m_port(backend.Port()), m_caPath(backend.CertificatePath().string()) {
        // The captured group is the operation name: a POST to /Client/LoginWithCustomID is noted
        // as "LoginWithCustomID".
        m_server.Routes().Post(R"(/Client/(\w+))", [this](const httplib::Request& request,
                                                          httplib::Response& response) {
            // Noting comes before forwarding, so the list keeps the order of arrival and also
            // holds calls that the backend then refuses.
            Record(request.matches[1], request.body);
            Forward(request, response);
        });
        // The server starts last, when the route is set and the members used by its handler exist.
        m_server.Start();
    }

    std::string Address() const { return m_server.Url(""); }

    std::vector<std::string> Operations() const {
        // The handler adds calls on a server thread while the test reads them, so both sides take
        // the mutex.
        std::lock_guard lock(m_mutex);
        std::vector<std::string> operations;
        for (const Call& call : m_calls) {
            operations.push_back(call.operation);
        }
        return operations;
    }

    // The list is returned as a copy, so a test can index into it without holding the lock while
    // further calls arrive.
    std::vector<Call> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    void Stop() { m_server.Stop(); }

private:
    void Record(const std::string& operation, const std::string& body) {
        std::lock_guard lock(m_mutex);
        // Parsing runs with exceptions off. A malformed body is kept as a discarded JSON value and
        // the request is still forwarded, instead of an exception escaping from the handler.
        m_calls.push_back({operation, nlohmann::json::parse(body, nullptr, false)});
    }

    void Forward(const httplib::Request& request, httplib::Response& response) const {
        // A new client is made for every request, so handlers share no connection. Verification
        // uses the backend's own certificate file as the authority.
        httplib::SSLClient client("127.0.0.1", m_port);
        client.set_ca_cert_path(m_caPath.c_str());
        client.enable_server_certificate_verification(true);
        httplib::Headers headers;
        // Only the headers in this list are passed on, and only if the request has them. The
        // content type is handed over as an argument of the post instead.
        for (const char* name : {"Accept", "X-Authorization", "X-EntityToken", "X-PlayFabSDK",
                                 "X-ReportErrorAsSuccess"}) {
            if (request.has_header(name)) {
                headers.emplace(name, request.get_header_value(name));
            }
        }
        auto reply = client.Post(request.path, headers, request.body,
                                 request.get_header_value("Content-Type"));
        // No reply at all becomes status 502. An error status that the backend did send goes back
        // to the client unchanged, together with its body.
        if (!reply) {
            response.status = 502;
            return;
        }
        response.status = reply->status;
        response.set_content(reply->body, reply->get_header_value("Content-Type"));
    }

    testing_support::TestHttpServer m_server;
    std::uint16_t m_port;
    std::string m_caPath;
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// The two calls that follow a successful login, in this order; the expected lists below are built
// from them.
const std::vector<std::string> SYNCHRONISATION = {"GetPlayerCombinedInfo", "GetUserInventory"};

// Builds an expected call list by appending. Then({"LoginWithCustomID"}, SYNCHRONISATION) gives
// three names, and because the first list is taken by value the shared constant is not altered.
std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& next) {
    first.insert(first.end(), next.begin(), next.end());
    return first;
}

// Searches the scene depth first with an explicit stack, starting from all root objects. A button
// matches when the text found on it or among its children equals the label exactly; the result is
// null if none does.
engine::Button* FindButton(const engine::Scene& scene, const std::string& label) {
    std::vector<engine::Transform*> pending;
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        pending.push_back(root->GetTransform());
    }
    while (!pending.empty()) {
        engine::GameObject* object = pending.back()->GetGameObject();
        pending.pop_back();
        auto* button = object->GetComponent<engine::Button>();
        auto* text = object->GetComponentInChildren<engine::Text>();
        if (button && text && text->GetText() == label) {
            return button;
        }
        for (engine::Transform* child : object->GetTransform()->GetChildren()) {
            pending.push_back(child);
        }
    }
    return nullptr;
}

class GoogleLoginComponentTest : public backend_test::ShellBackendTest {
protected:
    // The base class is built first, so its backend is available for the proxy. Pointing the
    // PlayFab address at the proxy must come before a scene is opened, or its first login would go
    // unrecorded.
    GoogleLoginComponentTest() : proxy(Backend()) {
        PlayFab::PlayFabSettings::BaseAddress = proxy.Address();
        engine::SceneManager::RegisterScene("GoogleSignIn", app::BuildGoogleSignIn);
        engine::SceneManager::RegisterScene("GenericModal", app::BuildGenericModal);
    }
    void TearDown() override {
        ShellBackendTest::TearDown();
        // The proxy stops after the base teardown but before its members are destroyed, because
        // its handler uses the mutex and the call list.
        proxy.Stop();
    }

    // Loads the scene by name and waits up to 10 frames for it. The scene member is refreshed on
    // every opening, since TapGoogleButton() searches there; the result is null if no login
    // component is found.
    GoogleLogin* OpenScene() {
        engine::SceneManager::LoadSceneAsync("GoogleSignIn");
        EXPECT_TRUE(RunUntil(
            [] { return engine::SceneManager::GetSceneByName("GoogleSignIn").IsLoaded(); }, 10));
        scene = engine::SceneManager::GetSceneByName("GoogleSignIn");
        return engine::FindObjectOfType<GoogleLogin>();
    }

    // Until `count` calls have reached the backend, then a little longer for stray ones.
    bool WaitForCalls(std::size_t count) {
        // The result is settled before the extra frames run and only means "at least this many".
        // Callers compare the whole list afterwards to catch surplus calls.
        const bool reached = RunUntil([&] { return proxy.Operations().size() >= count; }, 600);
        RunFrames(30);
        return reached;
    }

    bool TapGoogleButton() {
        engine::Button* button = FindButton(scene, "Entrar com Google");
        return button && button->Click();
    }

    RecordingProxy proxy;
    engine::Scene scene;
};

TEST_F(GoogleLoginComponentTest, CreationSetsUpGooglePlayGamesForAServerAuthCodeOnly) {
    // Configuration, debug flag and active social platform are cleared first, so the values
    // checked below must come from the component and not from an earlier test.
    PlayGamesPlatform::InitializeInstance({});
    PlayGamesPlatform::DebugLogEnabled = false;
    engine::Social::SetActive(nullptr);

    MakeScene().CreateGameObject("GoogleLogin")->AddComponent<GoogleLogin>();

    const auto& configuration = PlayGamesPlatform::Instance().Configuration();
    EXPECT_THAT(configuration.Scopes, ElementsAre("profile"));
    EXPECT_TRUE(configuration.RequestServerAuthCode);
    EXPECT_FALSE(configuration.ForceRefresh);
    EXPECT_FALSE(configuration.RequestIdToken);
    EXPECT_TRUE(PlayGamesPlatform::Instance().IsInitialized());
    EXPECT_TRUE(PlayGamesPlatform::DebugLogEnabled);
    // The cast makes both sides pointers to the interface, so the comparison is between addresses
    // of the same base.
    EXPECT_EQ(engine::Social::Active().get(),
              static_cast<engine::ISocialPlatform*>(&PlayGamesPlatform::Instance()));
}

TEST_F(GoogleLoginComponentTest, SceneStartLogsInWithTheDeviceThenSynchronisesAndStays) {
    SetBalances(DEVICE_ID, {{"GC", 120}, {"LF", 4}, {"LV", 2}});
    // Taken before the scene opens, to compare with the value after login and show that the scene
    // leaves it alone.
    const int sleepTimeout = engine::Screen::SleepTimeout();
    GoogleLogin* login = OpenScene();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->isLogged);

    ASSERT_TRUE(RunUntil([&] { return login->isLogged; }, 600));
    // The login flag is set before the synchronisation ends, so the balances can be checked only
    // after its calls have been made too.
    ASSERT_TRUE(WaitForCalls(3));
    EXPECT_EQ(proxy.Operations(), Then({"LoginWithCustomID"}, SYNCHRONISATION));
    const Call first = proxy.Calls()[0];
    EXPECT_EQ(first.body["CustomId"], DEVICE_ID);
    EXPECT_EQ(first.body["CreateAccount"], true);

    EXPECT_EQ(PlayerPrefs::GetInt("Gems", -1), 120);
    EXPECT_EQ(PlayerPrefs::GetInt("Lifes", -1), 4);
    const auto players = Players();
    ASSERT_EQ(players.size(), 1u);
    ASSERT_TRUE(UserData::GetData().AccountInfo);
    EXPECT_EQ(UserData::GetData().AccountInfo->PlayFabId, players[0]["PlayFabId"]);

    EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().GetName(), "GoogleSignIn");
    EXPECT_EQ(engine::Screen::SleepTimeout(), sleepTimeout);
    EXPECT_FALSE(FindOpenDialog());
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(GoogleLoginComponentTest, PendingGemsReachTheBackendBeforeTheInventoryIsRead) {
    SetBalances(DEVICE_ID, {{"GC", 10}});
    Project::Shared::Scripts::Structs::UserStruct record;
    // The backend holds 10 gems and 5 are still to be sent. Sending them first gives 15 there, the
    // inventory read afterwards brings 15 to the device, and the pending amount falls to 0.
    record.CoinToSendBalance = 5;
    UserData::SaveData(record);

    OpenScene();
    ASSERT_TRUE(WaitForCalls(4));
    EXPECT_EQ(proxy.Operations(),
              Then({"LoginWithCustomID", "AddUserVirtualCurrency"}, SYNCHRONISATION));
    EXPECT_EQ(Players()[0]["VirtualCurrency"]["GC"], 15);
    EXPECT_EQ(UserData::GetData().CoinToSendBalance, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Gems", -1), 15);
}

TEST_F(GoogleLoginComponentTest, GoogleButtonLogsInWithTheServerAuthCodeEveryTimeItIsTapped) {
    GoogleLogin* login = OpenScene();
    ASSERT_TRUE(WaitForCalls(3));

    for (int tap = 1; tap <= 2; ++tap) {
        ASSERT_TRUE(TapGoogleButton());
        // Opening the scene makes 3 calls and each tap 3 more, so the first tap waits for 6 in
        // total and the second for 9.
        ASSERT_TRUE(WaitForCalls(3 + 3 * tap)) << "tap " << tap;
    }
    const auto google = Then({"LoginWithGoogleAccount"}, SYNCHRONISATION);
    EXPECT_EQ(proxy.Operations(),
              Then(Then(Then({"LoginWithCustomID"}, SYNCHRONISATION), google), google))
        << "signed in already, the second tap still signs in again";
    const auto calls = proxy.Calls();
    // Calls 0 to 2 belong to the device login, 3 to 5 to the first tap and 6 to 8 to the second,
    // so indexes 3 and 6 are the two Google logins.
    for (std::size_t at : {3u, 6u}) {
        EXPECT_EQ(calls[at].body["TitleId"], PlayFab::PlayFabSettings::TitleId);
        EXPECT_EQ(calls[at].body["CreateAccount"], true);
        EXPECT_TRUE(calls[at].body["ServerAuthCode"].is_string());
    }
    // Each tap must obtain a code of its own; the first one is not sent again.
    EXPECT_NE(calls[3].body["ServerAuthCode"], calls[6].body["ServerAuthCode"]);
    EXPECT_TRUE(login->isLogged);

    const auto players = Players();
    ASSERT_EQ(players.size(), 2u) << "the device's player and the Google one";
    // Both taps lead to the same Google player, hence two players and not three. Which of them
    // comes first is left open.
    EXPECT_TRUE(players[0]["GoogleId"].is_string() || players[1]["GoogleId"].is_string());
    EXPECT_FALSE(FindOpenDialog());
}

TEST_F(GoogleLoginComponentTest, GoogleSignInThatDoesNotSucceedSendsAndShowsNothing) {
    struct Case {
        Outcome outcome;
        std::string message;
    };
    OpenScene();
    ASSERT_TRUE(WaitForCalls(3));
    for (const Case& c : {Case{Outcome::Cancel, PlayGamesPlatform::CANCELLED_MESSAGE},
                          Case{Outcome::Fail, "Conta Google indisponível"}}) {
        SignInWith(c.outcome, c.message);
        ASSERT_TRUE(TapGoogleButton());
        // Nothing signals that a call was not made, so a fixed run of frames gives a wrong one
        // time to show up.
        RunFrames(60);
        EXPECT_EQ(proxy.Operations().size(), 3u) << c.message;
        EXPECT_EQ(Players().size(), 1u) << c.message;
        EXPECT_FALSE(FindOpenDialog()) << c.message;
        EXPECT_EQ(CountLog(c.message), 0) << c.message;
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(GoogleLoginComponentTest, PlayFabErrorOpensTheDialogWithTheServiceMessage) {
    struct Case {
        std::string operation;
        std::string errorName;
        std::string message;
        bool logged;
        std::vector<std::string> calls;
    };
    // A fault stays set, so the later case must fail before the earlier one's operation.
    const std::vector<Case> cases = {
        {"GetUserInventory", "ServiceUnavailable", "Inventário indisponível", true,
         Then({"LoginWithCustomID"}, SYNCHRONISATION)},
        {"LoginWithCustomID",
         "InternalServerError",
         "Serviço fora do ar \"agora\"",
         false,
         {"LoginWithCustomID"}},
    };
    for (const Case& c : cases) {
        Fail(c.operation, c.errorName, c.message);
        // Calls pile up in the proxy across cases. The first case makes 3, so the second compares
        // only what follows index 3, which is its single failed login.
        const std::size_t before = proxy.Operations().size();
        GoogleLogin* login = OpenScene();
        ASSERT_TRUE(RunUntil([] { return FindOpenDialog().has_value(); }, 600)) << c.operation;
        RunFrames(30);
        const auto dialog = FindOpenDialog();
        EXPECT_EQ(dialog->scene, "GenericModal");
        EXPECT_EQ(dialog->title, "Erro!");
        EXPECT_EQ(dialog->description, c.message);
        // A failing inventory read leaves the player logged in, because the login before it
        // succeeded; a failing login does not.
        EXPECT_EQ(login->isLogged, c.logged) << c.operation;
        const auto operations = proxy.Operations();
        EXPECT_EQ(
            std::vector(operations.begin() + static_cast<std::ptrdiff_t>(before), operations.end()),
            c.calls)
            << "the chain stops at the error";
        // The gem count is written only once the inventory was read, so neither case may leave the
        // key behind.
        EXPECT_FALSE(PlayerPrefs::HasKey("Gems"));
    }
}

} // namespace
