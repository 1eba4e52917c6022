/*
 * Turns an exception into one JSON line and appends it to the reports file while collection is on.
 * The line is built before the write mutex is taken; creating the folder and appending happen
 * under it, so reports from several threads do not interleave. A folder or write failure is logged
 * rather than thrown to the caller.
 */
#include "platform/firebase/Crashlytics.hpp"

#include "engine/Log.hpp"
#include "platform/firebase/FirebaseSettings.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <typeinfo>
#include <unistd.h>

namespace Firebase::Crashlytics {
namespace {

// Atomic because any thread may read or flip the switch without taking the write mutex.
std::atomic<bool> g_collectionEnabled = false;
std::mutex g_writeMutex;

// typeid on the reference gives the dynamic type, so a std::runtime_error caught as std::exception
// is still named as such. The demangled buffer comes from malloc, hence std::free; if demangling
// fails, the mangled name is used.
std::string TypeName(const std::exception& exception) {
    const char* mangled = typeid(exception).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Keeps only the part below a second: 12005 ms leaves 5, printed as ".005".
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03}Z", buffer, millis);
}

// One write(2) on an O_APPEND file: the line lands whole at the end, and is the kernel's as soon
// as the call returns, whatever happens to this process afterwards.
std::error_code AppendLine(const std::filesystem::path& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return {errno, std::generic_category()};
    }
    std::error_code error;
    std::size_t written = 0;
    while (written < line.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from the first unwritten
        // byte.
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A return of zero sets no errno, so EIO is reported instead.
            error = {n < 0 ? errno : EIO, std::generic_category()};
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // A close failure is reported only when no earlier write error would be hidden by it.
    if (::close(fd) != 0 && !error) {
        error = {errno, std::generic_category()};
    }
    return error;
}

} // namespace

bool Crashlytics::IsCrashlyticsCollectionEnabled() {
    return g_collectionEnabled;
}

void Crashlytics::SetCrashlyticsCollectionEnabled(bool enabled) {
    g_collectionEnabled = enabled;
}

std::filesystem::path Crashlytics::ReportsPath() {
    return FirebaseSettings::DataFolder / REPORTS_FILE;
}

void Crashlytics::LogException(const std::exception& exception) {
    if (!g_collectionEnabled) {
        return;
    }
    const nlohmann::ordered_json report = {
        {"time", UtcNow()},
        {"type", "non-fatal"},
        {"exception", TypeName(exception)},
        {"message", exception.what()},
    };
    // Invalid UTF-8 in a message is replaced rather than failing the report.
    const std::string line =
        report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';

    const std::filesystem::path path = ReportsPath();
    std::lock_guard lock(g_writeMutex);
    std::error_code error;
    // An empty folder means the bare file name in the working folder, with no directory to create.
    if (!FirebaseSettings::DataFolder.empty()) {
        std::filesystem::create_directories(FirebaseSettings::DataFolder, error);
    }
    if (!error) {
        error = AppendLine(path, line);
    }
    if (error) {
        engine::Log::Error(fmt::format("Crashlytics: could not write a crash report to {}: {}",
                                       path.string(), error.message()));
    }
}

} // namespace Firebase::Crashlytics
