// Firebase Crashlytics on this machine: non-fatal reports appended, one JSON line each, to
// `crash-reports.jsonl` in the data folder of `FirebaseSettings`.
//
// Any thread. Collection starts off until the program turns it on; while it is off nothing is
// written. Each report is written with one append, so the reports already made survive a crash
// of the process. The message is stored as it is, as data; a folder that cannot be written costs
// one error line per report and nothing else. Fatal crashes, breadcrumbs, keys and user
// identifiers are not supported.
#pragma once

#include <exception>
#include <filesystem>

namespace Firebase::Crashlytics {

class Crashlytics {
public:
    static constexpr const char* REPORTS_FILE = "crash-reports.jsonl";

    static bool IsCrashlyticsCollectionEnabled();
    static void SetCrashlyticsCollectionEnabled(bool enabled);

    // Records a non-fatal report: the time (UTC), the exception's type and its message.
    static void LogException(const std::exception& exception);

    static std::filesystem::path ReportsPath();
};

} // namespace Firebase::Crashlytics
