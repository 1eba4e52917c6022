/*
 * Checks how `AnswerLatency::ParseFault` turns a fault's text into an operation, a backend error
 * and delay, a number of late frames and a count. One table holds texts that must parse, each for
 * the simulated or the real clock; the other holds texts that must be refused, with the whole
 * error line.
 */
#include "app/AnswerLatency.hpp"

#include <gtest/gtest.h>

namespace {

using app::AnswerLatency;

// What a fault comes to on each clock: the backend's error and delay, and the answer's frames.
TEST(AnswerLatencyFault, LatenessIsFramesOnTheSimulatedClockAndTheBackendsDelayOnTheRealOne) {
    struct Case {
        const char* text;
        bool simulated;
        bool backendError;
        std::optional<long> backendDelayMs; // nullopt: nothing goes to the backend
        int frames;
        std::optional<int> count;
    };
    // Frames and milliseconds convert at 60 frames a second: 30 frames are 500 ms and 6 are 100
    // ms. A delay is rounded up to whole frames, so 1000 ms gives 60 but 1001 ms, being 60.06,
    // gives 61. On the simulated clock an error still goes to the backend, with no delay, while
    // the lateness stays in frames.
    const Case cases[] = {
        {"GetUserInventory:frames=30", true, false, std::nullopt, 30, std::nullopt},
        {"GetUserInventory:frames=30", false, false, 500, 0, std::nullopt},
        // The backend's wall-clock delay would make the run depend on the machine.
        {"GetUserInventory:delay=1000,count=2", true, false, std::nullopt, 60, 2},
        {"GetUserInventory:delay=1001", true, false, std::nullopt, 61, std::nullopt},
        {"GetUserInventory:delay=1000", false, false, 1000, 0, std::nullopt},
        {"GetUserInventory:ServiceUnavailable,frames=5,count=1", true, true, 0, 5, 1},
        {"GetUserInventory:ServiceUnavailable,frames=6", false, true, 100, 0, std::nullopt},
        {"GetUserInventory:ServiceUnavailable,message=a, b", true, true, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto fault = AnswerLatency::ParseFault(c.text, c.simulated);
        // Stops the test on a failed parse, since the checks below read through `fault`. The
        // streamed message is evaluated only on failure, when there is an error to read.
        ASSERT_TRUE(fault) << c.text << ": " << fault.Error();
        const std::string what = std::string(c.text) + (c.simulated ? " simulated" : " real");
        EXPECT_EQ(fault->operation, "GetUserInventory") << what;
        EXPECT_EQ(fault->frames, c.frames) << what;
        EXPECT_EQ(fault->count, c.count) << what;
        // Must stop on a mismatch: `*c.backendDelayMs` below relies on both being present
        // together.
        ASSERT_EQ(fault->backend.has_value(), c.backendDelayMs.has_value()) << what;
        if (fault->backend) {
            EXPECT_EQ(fault->backend->error.has_value(), c.backendError) << what;
            EXPECT_EQ(fault->backend->delay.count(), *c.backendDelayMs) << what;
        }
    }
}

TEST(AnswerLatencyFault, ABadFaultSaysWhatItGotAsWritten) {
    // Apart from its one mistake each text is well formed, so the error can only come from that
    // mistake.
    const std::pair<const char*, const char*> cases[] = {
        {"GetUserInventory:frames=0",
         "fault \"GetUserInventory:frames=0\": frames=N needs a whole number of frames from 1 to "
         "36000"},
        {"GetUserInventory:frames=1.5",
         "fault \"GetUserInventory:frames=1.5\": frames=N needs a whole number of frames from 1 "
         "to 36000"},
        {"GetUserInventory:frames=2,delay=10",
         "fault \"GetUserInventory:frames=2,delay=10\": give delay=MS or frames=N, not both"},
        {"Nope:frames=2", "fault \"Nope:frames=2\": there is no Client operation \"Nope\""},
        {"GetUserInventory:frames=2,count=0",
         "fault \"GetUserInventory:frames=2,count=0\": Count must be a positive number"},
    };
    for (const auto& [text, error] : cases) {
        const auto fault = AnswerLatency::ParseFault(text, true);
        ASSERT_FALSE(fault) << text;
        EXPECT_EQ(fault.Error(), error);
    }
}

} // namespace
