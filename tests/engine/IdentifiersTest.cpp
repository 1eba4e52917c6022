// Identifiers a run makes up: random, or drawn from a seed by purpose.
#include "engine/Identifiers.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Identifiers;

// What a run draws: two device ids, a token, in that order.
std::vector<std::string> Draws() {
    return {Identifiers::Hex(16, "device id"), Identifiers::Hex(16, "device id"),
            Identifiers::Hex(16, "push token"), Identifiers::Hex(40, "long")};
}

TEST(IdentifiersTest, ASeedDrawsTheSameIdentifiersByPurposeAndNoneOtherwise) {
    Identifiers::Seed(7);
    const std::vector<std::string> seven = Draws();
    EXPECT_EQ(seven[0].size(), 32u);
    EXPECT_EQ(seven[3].size(), 80u);
    EXPECT_EQ(seven[0].find_first_not_of("0123456789abcdef"), std::string::npos) << seven[0];
    EXPECT_NE(seven[0], seven[1]) << "each draw of a purpose its own";
    EXPECT_NE(seven[0], seven[2]) << "each purpose its own";

    Identifiers::Seed(7);
    // Another purpose drawn first does not move these.
    Identifiers::Hex(16, "offline code");
    EXPECT_EQ(Draws(), seven);
    Identifiers::Seed(8);
    const std::vector<std::string> eight = Draws();
    Identifiers::Seed(std::nullopt);
    const std::vector<std::string> unseeded = Draws();
    for (std::size_t i = 0; i < seven.size(); ++i) {
        EXPECT_NE(eight[i], seven[i]) << i;
        EXPECT_NE(unseeded[i], seven[i]) << i;
    }
    EXPECT_NE(Draws(), unseeded) << "without a seed, random";
}

} // namespace
