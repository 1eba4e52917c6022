/*
 * Flattens a message to one line, stamps it with the seconds since launch and hands it to the
 * first output that is set: the calling thread's sink, then the process's sink, then standard
 * error. The mutex covers the process's sink and standard error, both while a line is written and
 * while that sink is replaced. The thread's sink is thread-local and needs no lock.
 */
#include "engine/Log.hpp"

#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <mutex>
#include <utility>

namespace engine {
namespace {

const auto g_launch = std::chrono::steady_clock::now();

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

thread_local Log::Sink t_threadSink;

std::string Flatten(std::string_view message) {
    std::string line;
    line.reserve(message.size());
    for (char c : message) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            // The cast keeps bytes from 0x80 up, such as those of UTF-8 text, from counting as
            // negative where char is signed and being turned into spaces.
            line += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}

void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    return std::exchange(CurrentSink(), std::move(sink));
}

void Log::SetThreadSink(Sink sink) {
    t_threadSink = std::move(sink);
}

std::string Log::Format(LogLevel level, double secondsSinceLaunch, std::string_view line) {
    return fmt::format("[{:8.3f}] {}{}", secondsSinceLaunch,
                       level == LogLevel::Error ? "error: " : "", line);
}

void Log::Write(LogLevel level, std::string_view message) {
    const std::string line = Flatten(message);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g_launch).count();
    if (t_threadSink) {
        t_threadSink(level, seconds, line);
        return;
    }
    // Held while the sink runs, so a sink must not log or call SetSink itself: the mutex is not
    // recursive.
    std::lock_guard lock(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(level, seconds, line);
    } else {
        std::fprintf(stderr, "%s\n", Format(level, seconds, line).c_str());
    }
}

} // namespace engine
