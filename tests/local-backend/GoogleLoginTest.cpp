// The stand-in Google sign-in and LoginWithGoogleAccount with the codes it hands out.
#include "BackendHarness.hpp"

namespace backend_test {
namespace {

using namespace std::chrono_literals;

// Drives the local Google sign-in page and the login that accepts its codes. SignIn posts to the
// sign-in route and yields a player id, a name and a one-time ServerAuthCode; Login passes such a
// code to LoginWithGoogleAccount. The tests follow a code from issue to use, reuse and expiry,
// moving the harness clock by hand instead of sleeping. A code is spent by the first login that
// presents it, so a test that needs two logins signs in twice.
class GoogleLoginTest : public BackendTest {
protected:
    void SetUp() override {
        StartBackend([](local_backend::Options& options) { options.playerName = "Maria Teste"; });
    }

    json SignIn(const json& body = json::object()) {
        const Reply reply = Post("/google/sign-in", body.dump());
        EXPECT_EQ(reply.status, 200) << reply.raw;
        return reply.body;
    }

    // Keys in extra are merged at the top level of the body and replace those of the same name.
    Reply Login(const std::string& code, bool create, const json& extra = json::object()) {
        json body{{"TitleId", "LOCAL"}, {"ServerAuthCode", code}, {"CreateAccount", create}};
        body.update(extra);
        return Call("LoginWithGoogleAccount", body);
    }
};

TEST_F(GoogleLoginTest, SignInNamesAStablePlayerAndHandsOutFreshCodes) {
    const json first = SignIn();
    const json second = SignIn();
    EXPECT_EQ(first["PlayerName"], "Maria Teste");
    const std::string playerId = first.value("PlayerId", "");
    EXPECT_TRUE(playerId.starts_with('1') && IsMadeOf(playerId, 21, DIGITS)) << playerId;
    // The id goes with the player name, so it repeats between sign-ins while the code does not;
    // the other name below must get another id.
    EXPECT_EQ(first["PlayerId"], second["PlayerId"]);
    EXPECT_NE(first["ServerAuthCode"], second["ServerAuthCode"]);
    EXPECT_EQ(first["AvatarUrl"], Backend().Address() + "/static/avatar.png");
    const Reply avatar = Get("/static/avatar.png");
    EXPECT_EQ(avatar.status, 200);
    EXPECT_EQ(avatar.contentType, "image/png");

    const json other = SignIn({{"PlayerName", "Outro Jogador"}});
    EXPECT_EQ(other["PlayerName"], "Outro Jogador");
    EXPECT_NE(other["PlayerId"], first["PlayerId"]);
}

TEST_F(GoogleLoginTest, CodeCreatesAccountOnceAndIsSingleUse) {
    const json signIn = SignIn();
    const std::string code = signIn["ServerAuthCode"];
    const Reply created =
        Login(code, true, {{"InfoRequestParameters", {{"GetUserAccountInfo", true}}}});
    ASSERT_EQ(created.status, 200) << created.raw;
    const json data = created.body["data"];
    EXPECT_TRUE(data["NewlyCreated"].get<bool>());
    const json account = data["InfoResultPayload"]["AccountInfo"];
    EXPECT_EQ(account["GoogleInfo"],
              (json{{"GoogleId", signIn["PlayerId"]}, {"GoogleName", "Maria Teste"}}));
    EXPECT_FALSE(account.contains("CustomIdInfo"));
    EXPECT_EQ(account["TitleInfo"]["Origination"], "Google");

    // CreateAccount is still true here, so the refusal can come only from the code having been
    // used.
    ExpectError(Login(code, true), 400, "InvalidGoogleToken", 1026);

    // A new code for the same player finds the account made above, although creating one is not
    // allowed this time.
    const Reply again = Login(SignIn()["ServerAuthCode"], false);
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["data"]["PlayFabId"], data["PlayFabId"]);
    EXPECT_FALSE(again.body["data"]["NewlyCreated"].get<bool>());
}

TEST_F(GoogleLoginTest, CodesThatWereNotIssuedOrHaveExpiredAreRefused) {
    ExpectError(Login("4/made-up", true), 400, "InvalidGoogleToken", 1026);
    ExpectError(Call("LoginWithGoogleAccount", {{"TitleId", "LOCAL"}, {"CreateAccount", true}}),
                400, "InvalidGoogleToken", 1026);

    // Two codes issued at the same clock time: one is used at 9 min 59 s and passes, the other at
    // exactly 10 min and is refused. One code could not serve for both, since the first login
    // would spend it.
    const std::string fresh = SignIn()["ServerAuthCode"];
    const std::string stale = SignIn()["ServerAuthCode"];
    m_clock.Advance(10min - 1s);
    EXPECT_EQ(Login(fresh, true).status, 200);
    m_clock.Advance(1s);
    ExpectError(Login(stale, true), 400, "InvalidGoogleToken", 1026);
}

// The first login fails for want of an account but still consumes the code, so a retry with
// CreateAccount needs a new sign-in.
TEST_F(GoogleLoginTest, UnknownGoogleAccountWithoutCreateAccountIsNotFoundAndUsesTheCode) {
    const std::string code = SignIn({{"PlayerName", "Novo"}})["ServerAuthCode"];
    ExpectError(Login(code, false), 400, "AccountNotFound", 1001);
    ExpectError(Login(code, true), 400, "InvalidGoogleToken", 1026);
}

TEST_F(GoogleLoginTest, SignInRejectsABadBody) {
    // Covers a body that is no object, a name of the wrong type, an empty name, text that is not
    // JSON, and a number too large for a double.
    for (const char* body : {"[]", "{\"PlayerName\": 7}", "{\"PlayerName\": \"\"}", "not json",
                             "{\"PlayerName\": 1e999}"}) {
        const Reply reply = Post("/google/sign-in", body);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_TRUE(reply.body.contains("error")) << reply.raw;
        EXPECT_EQ(reply.contentType, "application/json; charset=utf-8") << body;
    }
    // An empty body is not a malformed one: it signs in as if no name had been given.
    EXPECT_EQ(Post("/google/sign-in", "").status, 200);
}

} // namespace
} // namespace backend_test
