// The engine's log: information and error lines, one line each.
//
// Any thread may call it; lines from different threads never interleave. Line breaks inside a
// message are written as "\n" so that every message stays on one line. By default lines go to
// standard error, prefixed with the seconds since launch; tests and the program replace the sink.
// A worker thread may send its own lines elsewhere (`SetThreadSink`), for the main thread to
// write at a point of the frame that does not depend on the threads' timing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    // Receives each line, already flattened to one line, with the seconds since launch.
    using Sink = std::function<void(LogLevel, double secondsSinceLaunch, std::string_view line)>;

    static void Info(std::string_view message);
    static void Error(std::string_view message);

    // Replaces the sink and returns the previous one; an empty sink restores the default.
    static Sink SetSink(Sink sink);

    // Replaces the calling thread's own sink, which takes its lines instead of the process's
    // sink; an empty sink sends them to the process's sink again.
    static void SetThreadSink(Sink sink);

    // The default format: "[   1.234] message", with "error: " before error messages.
    static std::string Format(LogLevel level, double secondsSinceLaunch, std::string_view line);

private:
    static void Write(LogLevel level, std::string_view message);
};

} // namespace engine
