// Saves preferences in a loop until it is killed. After each Save returns it writes the counter
// just saved as one line on standard output, so the parent knows what must have reached the disk.
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <string>
#include <unistd.h>

namespace {

void WriteAll(const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (n <= 0) {
            _exit(5);
        }
        written += static_cast<size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefs_crash_child <store file>\n");
        return 2;
    }
    // An error line means the store was found damaged or a Save failed; the parent sees the exit.
    engine::Log::SetSink([](engine::LogLevel level, double, std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        if (level == engine::LogLevel::Error) {
            _exit(3);
        }
    });
    if (!engine::PlayerPrefs::Open(argv[1])) {
        return 4;
    }
    // Carry on from the last saved counter so that every round extends one history.
    for (int i = engine::PlayerPrefs::GetInt("counter") + 1;; ++i) {
        engine::PlayerPrefs::SetInt("counter", i);
        engine::PlayerPrefs::SetString(fmt::format("k{}", i % 100),
                                       fmt::format("v{}:{}", i, std::string(i % 50, '#')));
        if (!engine::PlayerPrefs::Save()) {
            return 6;
        }
        WriteAll(fmt::format("{}\n", i));
    }
}
