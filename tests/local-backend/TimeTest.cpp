// Times as the wire writes them, read back.
#include "local-backend/Time.hpp"

#include <gtest/gtest.h>

namespace {

using local_backend::FormatTime;
using local_backend::ParseTime;

TEST(TimeTest, OnlyWhatFormatTimeWritesIsReadBack) {
    // Goes through both functions and back to the same text, so a field that either of them
    // misread would show.
    for (const char* written : {"2026-01-01T00:00:00Z", "1999-12-31T23:59:59Z",
                                "2028-02-29T12:30:05Z", "1970-01-01T00:00:00Z"}) {
        const auto time = ParseTime(written);
        ASSERT_TRUE(time) << written;
        EXPECT_EQ(FormatTime(*time), written);
    }
    // Besides wrong shapes these are numbers out of range, such as 29 February in 2027, which is
    // no leap year, and years too early or too late.
    for (const char* bad :
         {"", "2026-01-01", "2026-01-01T00:00:00", "2026-01-01T00:00:00+01:00",
          "2026-01-01 00:00:00Z", "2026-13-01T00:00:00Z", "2027-02-29T00:00:00Z",
          "2026-01-01T24:00:00Z", "2026-01-01T00:60:00Z", "2026-01-01T00:00:00Zx",
          "+026-01-01T00:00:00Z", "0001-01-01T00:00:00Z", "2201-01-01T00:00:00Z"}) {
        EXPECT_FALSE(ParseTime(bad)) << bad;
    }
}

} // namespace
