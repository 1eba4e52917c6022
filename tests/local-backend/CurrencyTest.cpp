// Virtual currency: inventory, adding and subtracting, saturation and unknown codes.
#include "BackendHarness.hpp"

#include <fstream>
#include <future>
#include <limits>

namespace backend_test {
namespace {

// The limits of a 32-bit balance are held in 64 bits so that sums such as MAX + 1 stay exact and
// do not overflow in the test itself.
constexpr std::int64_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t MIN = std::numeric_limits<std::int32_t>::min();

class CurrencyTest : public BackendTest {
protected:
    // Player "p" is created at the start of each test, and Change acts for that player through
    // m_ticket.
    void SetUp() override {
        StartBackend();
        m_login = LoginCustom("p");
        m_ticket = m_login["SessionTicket"];
    }

    // Code and amount are taken as JSON so that the tests can also send values of the wrong type.
    Reply Change(const char* operation, const json& code, const json& amount) {
        return Call(operation, {{"VirtualCurrency", code}, {"Amount", amount}}, m_ticket);
    }

    // Sets the balance outright through the admin endpoint, which bypasses the operations under
    // test. Naming the existing custom id "p" changes the logged-in player, so m_ticket goes on
    // working.
    void SetBalance(const std::string& code, std::int64_t balance) {
        ASSERT_EQ(Post("/admin/players",
                       json{{"CustomId", "p"}, {"VirtualCurrency", {{code, balance}}}}.dump())
                      .status,
                  200);
    }

    json m_login;
    std::string m_ticket;
};

TEST_F(CurrencyTest, AddAndSubtractShowInTheInventory) {
    const Reply inventory = Call("GetUserInventory", json::object(), m_ticket);
    ASSERT_EQ(inventory.status, 200);
    EXPECT_EQ(inventory.body["data"],
              (json{{"Inventory", json::array()},
                    {"VirtualCurrency", {{"GC", 0}, {"LF", 5}, {"LV", 1}}}}));

    const Reply added = Change("AddUserVirtualCurrency", "GC", 120);
    ASSERT_EQ(added.status, 200) << added.raw;
    EXPECT_EQ(added.body["data"], (json{{"PlayFabId", m_login["PlayFabId"]},
                                        {"VirtualCurrency", "GC"},
                                        {"BalanceChange", 120},
                                        {"Balance", 120}}));
    // A balance may go below zero: 5 - 7 leaves -2. The amount is sent as a positive number, and
    // BalanceChange carries the sign.
    const Reply subtracted = Change("SubtractUserVirtualCurrency", "LF", 7);
    ASSERT_EQ(subtracted.status, 200) << subtracted.raw;
    EXPECT_EQ(subtracted.body["data"]["BalanceChange"], -7);
    EXPECT_EQ(subtracted.body["data"]["Balance"], -2);
    // An amount of 0 is valid and leaves LV at its starting balance of 1.
    EXPECT_EQ(Change("AddUserVirtualCurrency", "LV", 0).body["data"]["Balance"], 1);

    EXPECT_EQ(Call("GetUserInventory", json::object(), m_ticket).body["data"]["VirtualCurrency"],
              (json{{"GC", 120}, {"LF", -2}, {"LV", 1}}));
    // Another player's balances are their own.
    EXPECT_EQ(
        Call("GetUserInventory", json::object(), TicketFor("q")).body["data"]["VirtualCurrency"],
        (json{{"GC", 0}, {"LF", 5}, {"LV", 1}}));
}

// A result outside the 32-bit range stops at its end, the call still succeeds, and BalanceChange
// tells what was really applied and not what was asked for.
TEST_F(CurrencyTest, BalanceSaturatesAtTheInt32Range) {
    struct Case {
        std::int64_t start;
        const char* operation;
        std::int64_t amount;
        std::int64_t balance;
        std::int64_t change;
    };
    // From MIN + 3, taking 10 stops at MIN, so the change is -3. The last two cases land inside
    // the range without being cut: -1 - MAX is exactly MIN, a change of MIN + 1, and MIN + MAX is
    // -1.
    const Case cases[] = {
        {5, "AddUserVirtualCurrency", MAX, MAX, MAX - 5},
        {MAX, "AddUserVirtualCurrency", 1, MAX, 0},
        {MAX - 1, "AddUserVirtualCurrency", 1, MAX, 1},
        {MIN + 3, "SubtractUserVirtualCurrency", 10, MIN, -3},
        {-1, "SubtractUserVirtualCurrency", MAX, MIN, MIN + 1},
        {MIN, "AddUserVirtualCurrency", MAX, -1, MAX},
    };
    for (const Case& c : cases) {
        // Every case sets its own start, because the case before it left a changed balance.
        SetBalance("GC", c.start);
        const Reply reply = Change(c.operation, "GC", c.amount);
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_EQ(reply.body["data"]["Balance"], c.balance)
            << c.start << " " << c.operation << " " << c.amount;
        EXPECT_EQ(reply.body["data"]["BalanceChange"], c.change) << c.start << " " << c.operation;
    }
}

// Six threads change one balance at once, and an update based on an outdated balance would make
// the total wrong. The sums stay far from the limits, so nothing saturates and the order of the
// calls does not affect the result.
TEST_F(CurrencyTest, SimultaneousChangesAreNotLost) {
    std::vector<std::future<void>> workers;
    for (int worker = 0; worker < 6; ++worker) {
        workers.push_back(std::async(std::launch::async, [this, worker] {
            for (int i = 0; i < 10; ++i) {
                const char* operation =
                    worker % 2 == 0 ? "AddUserVirtualCurrency" : "SubtractUserVirtualCurrency";
                EXPECT_EQ(Change(operation, "GC", worker % 2 == 0 ? 3 : 1).status, 200);
            }
        }));
    }
    for (auto& worker : workers) {
        // get waits for the worker and rethrows an exception from it, so the balance is read only
        // after all sixty calls are done.
        worker.get();
    }
    // Three workers added 3 ten times, three took 1 ten times.
    EXPECT_EQ(
        Call("GetUserInventory", json::object(), m_ticket).body["data"]["VirtualCurrency"]["GC"],
        60);
}

TEST_F(CurrencyTest, UnknownCodeAndBadAmountsAreRefused) {
    for (const char* operation : {"AddUserVirtualCurrency", "SubtractUserVirtualCurrency"}) {
        // Codes must match exactly, including their case. An unknown text gets
        // InvalidVirtualCurrency, whereas the number 12 further down has the wrong type and gets
        // InvalidParams.
        for (const char* code : {"XX", "gc", "GCX", ""}) {
            ExpectError(Change(operation, code, 1), 400, "InvalidVirtualCurrency", 1051);
        }
        // Amounts must be whole numbers from 0 to MAX: MAX + 1 is just too large, and negative
        // values are refused even for subtracting, so neither operation can stand in for the
        // other.
        for (const json& amount : {json(-1), json("3"), json(2.5), json(MAX + 1), json(MIN),
                                   json(nullptr), json(true)}) {
            ExpectInvalidParams(Change(operation, "GC", amount), "Amount");
        }
        ExpectInvalidParams(Change(operation, 12, 1), "VirtualCurrency");
    }
    // The starting balances are intact, so no refused call changed anything.
    EXPECT_EQ(Call("GetUserInventory", json::object(), m_ticket).body["data"]["VirtualCurrency"],
              (json{{"GC", 0}, {"LF", 5}, {"LV", 1}}));
}

TEST_F(CurrencyTest, TheTitleFileSetsCurrenciesAndStartingBalances) {
    const auto file = m_dir.Path() / "title.toml";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the restart reads it.
    std::ofstream(file) << "[currencies]\nGC = 100\nXP = -3\n";
    StartBackend([&](local_backend::Options& options) { options.titleFile = file; });
    // The backend from SetUp has been replaced, so the test logs in again instead of using
    // m_ticket. The starting balances below show that "p" is a new player there.
    const std::string ticket = TicketFor("p");
    EXPECT_EQ(Call("GetUserInventory", json::object(), ticket).body["data"]["VirtualCurrency"],
              (json{{"GC", 100}, {"XP", -3}}));
    // The file's table replaces the built-in currencies and does not add to them: LF, valid in the
    // other tests, is unknown here.
    ExpectError(Call("AddUserVirtualCurrency", {{"VirtualCurrency", "LF"}, {"Amount", 1}}, ticket),
                400, "InvalidVirtualCurrency", 1051);
}

} // namespace
} // namespace backend_test
