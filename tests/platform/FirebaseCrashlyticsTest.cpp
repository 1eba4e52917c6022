/*
 * Logs exceptions through Crashlytics and reads back crash-reports.jsonl, the file that gains one
 * JSON object per line for each report. The fixture points the static data folder at the test's
 * own directory, and a test has to switch collection on before a report is written. Besides the
 * content of a line, the tests cover an unusable folder, a missing one, and a process killed
 * straight after logging.
 */
#include "platform/firebase/Crashlytics.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "support/EngineTest.hpp"

#include <cctype>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using Firebase::Crashlytics::Crashlytics;

// Sits in an unnamed namespace, so its readable type name may carry a qualifier; the test
// therefore searches for "PurchaseError" inside the reported name.
struct PurchaseError : std::logic_error {
    using std::logic_error::logic_error;
};

// "2024-05-01T12:30:00.123Z": 'd' in the shape stands for a digit.
bool IsUtcTimestamp(const std::string& text) {
    const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    // Equal lengths, 24 characters, keep text[i] in range in the loop below.
    if (text.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // The cast is needed because std::isdigit is undefined for negative char values, which
        // bytes above 0x7F can be.
        const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                        : text[i] == shape[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

class FirebaseCrashlyticsTest : public testing_support::EngineTest {
protected:
    FirebaseCrashlyticsTest() { Firebase::FirebaseSettings::DataFolder = DataDir(); }

    std::vector<std::string> ReportLines() const {
        std::vector<std::string> lines;
        std::ifstream file(DataDir() / "crash-reports.jsonl");
        // A file that does not exist fails the first getline, so the result is then an empty list
        // and not an error.
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(FirebaseCrashlyticsTest, EachReportIsOneJsonLineKeepingTheMessageExactly) {
    Crashlytics::SetCrashlyticsCollectionEnabled(true);
    // The newline has to be escaped in the JSON, or this report would spread over two lines and
    // break the count of 2. The {0}, %s and %n must come through as plain text and not be taken as
    // format markers.
    const std::string tricky = "said \"no\"\nthen {0} %s %n \\ left\ttab";
    Crashlytics::LogException(std::runtime_error(tricky));
    // The byte 0xFF cannot occur in UTF-8; the report holds U+FFFD in its place, the bytes EF BF
    // BD.
    Crashlytics::LogException(PurchaseError("caf\xff"));

    const auto lines = ReportLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto first = nlohmann::json::parse(lines[0]);
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(first["type"], "non-fatal");
    EXPECT_EQ(first["exception"], "std::runtime_error");
    EXPECT_EQ(first["message"], tricky);
    EXPECT_TRUE(IsUtcTimestamp(first["time"].get<std::string>())) << first["time"];
    EXPECT_NE(second["exception"].get<std::string>().find("PurchaseError"), std::string::npos);
    EXPECT_EQ(second["message"], "caf\xEF\xBF\xBD") << "invalid UTF-8 is replaced, not fatal";
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(FirebaseCrashlyticsTest, NothingIsWrittenWhileCollectionIsOff) {
    EXPECT_FALSE(Crashlytics::IsCrashlyticsCollectionEnabled()) << "off until turned on";
    Crashlytics::LogException(std::runtime_error("before"));
    // Checks for the file itself, since a report that is dropped must not leave an empty file
    // behind either.
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "crash-reports.jsonl"));

    Crashlytics::SetCrashlyticsCollectionEnabled(true);
    Crashlytics::LogException(std::runtime_error("during"));
    Crashlytics::SetCrashlyticsCollectionEnabled(false);
    Crashlytics::LogException(std::runtime_error("after"));
    const auto lines = ReportLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["message"], "during");
}

TEST_F(FirebaseCrashlyticsTest, UnwritableFolderCostsOneErrorLineAndAMissingOneIsMade) {
    // A regular file cannot have a folder beneath it, so creating "blocker/reports" has to fail.
    // The temporary stream closes at the end of the statement.
    std::ofstream(DataDir() / "blocker") << "a file where the folder should be";
    Firebase::FirebaseSettings::DataFolder = DataDir() / "blocker" / "reports";
    Crashlytics::SetCrashlyticsCollectionEnabled(true);
    EXPECT_NO_THROW(Crashlytics::LogException(std::runtime_error("lost")));
    EXPECT_EQ(CountErrors(), 1);
    EXPECT_EQ(CountLog("could not write a crash report"), 1);

    // Changed without touching the collection switch, so the folder must be looked up again for
    // the next report.
    Firebase::FirebaseSettings::DataFolder = DataDir() / "new" / "nested";
    Crashlytics::LogException(std::runtime_error("kept"));
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "new" / "nested" / "crash-reports.jsonl"));
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(FirebaseCrashlyticsTest, ReportsSurviveAProcessThatIsKilledRightAfter) {
    // The block runs in a child process. SIGKILL cannot be caught and leaves no chance to flush
    // buffers, so both lines must have been handed to the system before LogException returned.
    EXPECT_EXIT(
        {
            Crashlytics::SetCrashlyticsCollectionEnabled(true);
            Crashlytics::LogException(std::runtime_error("one"));
            Crashlytics::LogException(std::runtime_error("two"));
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    const auto lines = ReportLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["message"], "two");
}

} // namespace
