/*
 * Converts time points to wire text and to and from whole Unix seconds, and supplies a default
 * clock.
 */
#include "local-backend/Time.hpp"

#include <fmt/format.h>

namespace local_backend {

std::string FormatTime(TimePoint time) {
    using namespace std::chrono;
    // Flooring, unlike a cast, also rounds down before 1970: half a second before the epoch shows
    // as 23:59:59 on 31 December 1969, and the time of day is never negative.
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss clock{seconds - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

std::int64_t ToUnixSeconds(TimePoint time) {
    return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
}

TimePoint FromUnixSeconds(std::int64_t seconds) {
    return TimePoint{std::chrono::seconds{seconds}};
}

Clock ClockOrSystem(Clock clock) {
    // Calling an empty std::function would throw.
    if (clock) {
        return clock;
    }
    return [] { return std::chrono::system_clock::now(); };
}

} // namespace local_backend
