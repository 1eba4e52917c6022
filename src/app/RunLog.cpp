#include "app/RunLog.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <cstdio>
#include <thread>

namespace app {

RunLog::RunLog() {
    auto last = m_lastTime;
    engine::Log::SetSink([last, main = std::this_thread::get_id()](engine::LogLevel level, double,
                                                                   std::string_view line) {
        if (std::this_thread::get_id() == main && engine::Runtime::Exists()) {
            last->store(engine::Runtime::Current().RealtimeSinceStartup());
        }
        std::fprintf(stdout, "%s\n", engine::Log::Format(level, last->load(), line).c_str());
        std::fflush(stdout);
    });
}

RunLog::~RunLog() {
    engine::Log::SetSink({});
}

void RunLog::PrintError(const std::string& line) {
    std::fprintf(stderr, "shell: %s\n", line.c_str());
}

void RunLog::PrintWarning(const std::string& line) {
    std::fprintf(stderr, "shell: warning: %s\n", line.c_str());
}

} // namespace app
