// The `--fault` syntax, read into the same faults as the admin endpoint's.
#include "local-backend/Faults.hpp"

#include <gtest/gtest.h>

namespace local_backend {
namespace {

using namespace std::chrono_literals;

TEST(FaultOption, ReadsErrorsDelaysAndCounts) {
    struct Case {
        const char* text;
        std::string operation;
        std::string error; // empty for none
        int errorCode;
        int httpStatus;
        std::chrono::milliseconds delay;
        std::optional<int> count;
        std::string message;
    };
    // What the text leaves out comes from the named error: ServiceUnavailable alone gives 1123 and
    // 503, and adding status=500 changes only the status. A code without a name works the other
    // way round, 1001 finding AccountNotFound with status 400. A message may hold a comma, as
    // "Slow down, please" shows. A delay needs no error beside it.
    const Case cases[] = {
        {"GetUserInventory:ServiceUnavailable", "GetUserInventory", "ServiceUnavailable", 1123, 503,
         0ms, std::nullopt, "O serviço está temporariamente indisponível"},
        {"GetUserInventory:delay=8000", "GetUserInventory", "", 0, 0, 8000ms, std::nullopt, ""},
        {"LoginWithCustomID:InternalServerError,count=2,delay=50", "LoginWithCustomID",
         "InternalServerError", 1110, 500, 50ms, 2, "Ocorreu um erro interno no servidor"},
        {"GetTitleData:Throttled,code=1199,status=429,message=Slow down, please", "GetTitleData",
         "Throttled", 1199, 429, 0ms, std::nullopt, "Slow down, please"},
        {"GetTitleData:ServiceUnavailable,status=500", "GetTitleData", "ServiceUnavailable", 1123,
         500, 0ms, std::nullopt, "O serviço está temporariamente indisponível"},
        {"GetTitleData:code=1001", "GetTitleData", "AccountNotFound", 1001, 400, 0ms, std::nullopt,
         "Usuário não encontrado"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto fault = Faults::FromOption(c.text, error);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(fault) << c.text << ": " << error;
        EXPECT_EQ(fault->first, c.operation);
        EXPECT_FALSE(fault->second.drop) << c.text;
        EXPECT_EQ(fault->second.delay, c.delay) << c.text;
        // An absent count has to stay nullopt, which differs from any number of uses.
        EXPECT_EQ(fault->second.remaining, c.count) << c.text;
        ASSERT_EQ(fault->second.error.has_value(), !c.error.empty()) << c.text;
        if (fault->second.error) {
            EXPECT_EQ(fault->second.error->error, c.error) << c.text;
            EXPECT_EQ(fault->second.error->errorCode, c.errorCode) << c.text;
            EXPECT_EQ(fault->second.error->httpStatus, c.httpStatus) << c.text;
            EXPECT_EQ(fault->second.error->errorMessage, c.message) << c.text;
        }
    }
}

TEST(FaultOption, ReadsADroppedCall) {
    std::string error;
    // A drop takes the place of an error, yet still combines with a delay and a count.
    const auto fault = Faults::FromOption("GetUserInventory:drop,delay=20,count=1", error);
    ASSERT_TRUE(fault) << error;
    EXPECT_TRUE(fault->second.drop);
    EXPECT_FALSE(fault->second.error);
    EXPECT_EQ(fault->second.delay, 20ms);
    EXPECT_EQ(fault->second.remaining, 1);
}

TEST(FaultOption, RefusesWhatItCannotRead) {
    // A count alone is refused because it gives the call nothing to do, unlike a delay alone. A
    // drop and an error exclude each other, a count of 0 is refused, and so is 302 as an error's
    // status.
    for (const char* text :
         {"", "GetUserInventory", "GetUserInventory:", ":ServiceUnavailable",
          "GetUserInventory:drop,ServiceUnavailable", "Nope:ServiceUnavailable",
          "GetUserInventory:delay=soon", "GetUserInventory:delay=-1", "GetUserInventory:speed=3",
          "GetUserInventory:Unheard", "GetUserInventory:count=2",
          "GetUserInventory:ServiceUnavailable,count=0",
          "GetUserInventory:ServiceUnavailable,status=302"}) {
        std::string error;
        EXPECT_FALSE(Faults::FromOption(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(FaultOption, CountedFaultsRunOutAndWaitsEndOnInterrupt) {
    Faults faults;
    std::string error;
    auto fault = Faults::FromOption("GetTitleData:ServiceUnavailable,count=2", error);
    ASSERT_TRUE(fault) << error;
    faults.Set(fault->first, fault->second);
    EXPECT_TRUE(faults.Take("GetTitleData"));
    // Asking for another operation finds nothing and uses up none of the two counted faults: the
    // next Take still succeeds and only the one after it comes back empty.
    EXPECT_FALSE(faults.Take("GetUserInventory"));
    EXPECT_TRUE(faults.Take("GetTitleData"));
    EXPECT_FALSE(faults.Take("GetTitleData"));

    // True means that the whole time passed, false that the wait was cut short.
    EXPECT_TRUE(faults.Wait(1ms));
    faults.Interrupt();
    // The interrupt came before this wait began, so it has to be remembered and not merely wake
    // those already waiting. Otherwise the test would hang for an hour.
    EXPECT_FALSE(faults.Wait(std::chrono::hours(1)));
}

} // namespace
} // namespace local_backend
