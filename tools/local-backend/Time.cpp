/*
 * Converts between the system clock's time points, a fixed 20-character UTC text and whole Unix
 * seconds, and supplies the clock to read. Parsing checks the text's shape first, then the date's
 * validity and range, and only then builds a time point.
 */
#include "local-backend/Time.hpp"

#include <fmt/format.h>

namespace local_backend {

std::string FormatTime(TimePoint time) {
    using namespace std::chrono;
    // Rounding down, not toward zero, keeps the time of day non-negative before 1970: one second
    // before the epoch gives 1969-12-31T23:59:59Z.
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss clock{seconds - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

std::optional<TimePoint> ParseTime(std::string_view text) {
    using namespace std::chrono;
    // YYYY-MM-DDTHH:MM:SSZ, every digit where a digit stands.
    constexpr std::string_view SHAPE = "0000-00-00T00:00:00Z";
    if (text.size() != SHAPE.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < SHAPE.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (SHAPE[i] == '0' ? !digit : text[i] != SHAPE[i]) {
            return std::nullopt;
        }
    }
    // Needs no checks of its own, since the loop above has proved these positions to be digits: in
    // 2026-12-23T02:15:00Z, number(5, 2) is 12.
    const auto number = [text](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // The system clock's range ends in 2262 on either side of 1970.
    if (!date.ok() || date.year() < year{1970} || date.year() > year{2200} || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    return TimePoint{sys_days{date}} + hours{hour} + minutes{minute} + seconds{second};
}

std::int64_t ToUnixSeconds(TimePoint time) {
    // Rounds down as FormatTime does, so both name the same second.
    return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
}

TimePoint FromUnixSeconds(std::int64_t seconds) {
    return TimePoint{std::chrono::seconds{seconds}};
}

Clock ClockOrSystem(Clock clock) {
    // Calling an empty std::function throws, so callers get one that can be called.
    if (clock) {
        return clock;
    }
    return [] { return std::chrono::system_clock::now(); };
}

} // namespace local_backend
