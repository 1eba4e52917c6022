// Players kept in a data file across restarts, and data files that cannot be used.
#include "BackendHarness.hpp"

#include <algorithm>
#include <fstream>
#include <sqlite3.h>

namespace backend_test {
namespace {

// Checks what outlives a restart and what happens when the data file fails. StartWithData opens
// the same file in the test's own folder each time, so calling it twice in one test amounts to a
// restart with the stored players. The remaining tests lock the file from outside, leave it out,
// or point the backend at something that is no usable database.
class PersistenceTest : public BackendTest {
protected:
    std::filesystem::path DataFile() const { return m_dir.Path() / "players.db"; }
    void StartWithData() {
        StartBackend([this](local_backend::Options& options) { options.dataFile = DataFile(); });
    }
};

TEST_F(PersistenceTest, PlayersSurviveARestartWithADataFile) {
    StartWithData();
    const json login = LoginCustom("device-1");
    const std::string ticket = login["SessionTicket"];
    ASSERT_EQ(Call("LinkCustomID", {{"CustomId", "device-2"}}, ticket).status, 200);
    ASSERT_EQ(Call("UpdateUserTitleDisplayName", {{"DisplayName", "Persistente"}}, ticket).status,
              200);
    ASSERT_EQ(
        Call("AddUserVirtualCurrency", {{"VirtualCurrency", "GC"}, {"Amount", 42}}, ticket).status,
        200);
    const json before = Get("/admin/players").body;

    // The second start must rebuild the same player list from the file. The old ticket is used
    // again below, so sessions have to be stored as well as players.
    StartWithData();
    EXPECT_EQ(Get("/admin/players").body, before);
    EXPECT_EQ(
        Call("GetUserInventory", json::object(), ticket).body["data"]["VirtualCurrency"]["GC"], 42);
    // Logs in with the linked id, not the one that made the account, to show that links are kept
    // too.
    const Reply again = Call("LoginWithCustomID", {{"TitleId", "LOCAL"}, {"CustomId", "device-2"}});
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["data"]["PlayFabId"], login["PlayFabId"]);
    EXPECT_FALSE(again.body["data"]["NewlyCreated"].get<bool>());
    // The new name check still sees the stored name.
    ExpectError(
        Call("UpdateUserTitleDisplayName", {{"DisplayName", "PERSISTENTE"}}, TicketFor("other")),
        400, "NameNotAvailable", 1058);
}

TEST_F(PersistenceTest, AStoreThatFailsIsAnInternalServerErrorEnvelope) {
    StartWithData();
    LoginCustom("device-1");
    // Another program holding the write lock makes every write fail.
    sqlite3* other = nullptr;
    // A second connection to the same file takes SQLite's exclusive lock, which the backend's own
    // connection cannot get past.
    ASSERT_EQ(sqlite3_open(DataFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // One write through the client API and one through the admin route; both must answer with the
    // same error envelope.
    for (const auto& [path, body] :
         {std::pair{"/Client/LoginWithCustomID",
                    R"({"TitleId": "LOCAL", "CustomId": "device-2", "CreateAccount": true})"},
          std::pair{"/admin/players", R"({"CustomId": "device-3"})"}}) {
        SCOPED_TRACE(path);
        const Reply reply = Post(path, body);
        ExpectError(reply, 500, "InternalServerError", 1110);
        EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
    }
    // The lock has to go before the last login, which needs to write again.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(std::count_if(
                  log.begin(), log.end(),
                  [](const std::string& line) { return line.starts_with("internal error in "); }),
              2);
    // NewlyCreated is true, so the failed attempt with device-2 left no half-made account behind,
    // and the backend recovered without a restart.
    EXPECT_EQ(LoginCustom("device-2").value("NewlyCreated", false), true);
}

TEST_F(PersistenceTest, WithoutADataFileARestartForgetsEveryone) {
    StartBackend();
    LoginCustom("device-1");
    StartBackend();
    ExpectError(Call("LoginWithCustomID", {{"TitleId", "LOCAL"}, {"CustomId", "device-1"}}), 400,
                "AccountNotFound", 1001);
}

TEST_F(PersistenceTest, UnusableDataFilesStopTheStart) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Start opens the file.
    std::ofstream(DataFile()) << "this is not a database, just some text that is long enough";
    local_backend::Options options = BaseOptions();
    options.dataFile = DataFile();
    std::string error;
    EXPECT_EQ(local_backend::LocalBackend::Start(options, error), nullptr);
    // The message must name the file, so that whoever starts the backend can tell which path to
    // correct.
    EXPECT_NE(error.find(DataFile().string()), std::string::npos) << error;

    // A missing parent folder is not created; the start fails instead.
    options.dataFile = m_dir.Path() / "no-such-folder" / "players.db";
    EXPECT_EQ(local_backend::LocalBackend::Start(options, error), nullptr);
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

} // namespace
} // namespace backend_test
