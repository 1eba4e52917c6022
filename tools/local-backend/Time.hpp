// Time as the wire shows it (ISO-8601 UTC to the second) and the clock the server reads, which
// tests replace to move time on. Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace local_backend {

using TimePoint = std::chrono::system_clock::time_point;
using Clock = std::function<TimePoint()>;

// What PlayFab sends for a time that never happened, such as the last login of a new account.
inline constexpr const char* NEVER = "0001-01-01T00:00:00Z";

// `2026-12-23T02:15:00Z`; fractions of a second are dropped.
std::string FormatTime(TimePoint time);
// The time `FormatTime` writes, from 1970 to 2200; nullopt for anything else or a date that does
// not exist.
std::optional<TimePoint> ParseTime(std::string_view text);

std::int64_t ToUnixSeconds(TimePoint time);
TimePoint FromUnixSeconds(std::int64_t seconds);

// The given clock, or the system clock when it is empty.
Clock ClockOrSystem(Clock clock);

} // namespace local_backend
