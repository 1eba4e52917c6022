// Run records as `--replay` reads them (RunRecord::Parse): a failure is one line, and a record
// that reads has its frames in order and within its end.
#include "app/RunRecord.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read =
        app::RunRecord::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.jsonl");
    if (!read) {
        if (read.Error().find('\n') != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    std::uint64_t previous = 0;
    for (const app::RecordedFrame& frame : read->frames) {
        if (frame.frame <= previous || frame.frame > read->end) {
            std::abort();
        }
        previous = frame.frame;
    }
    return 0;
}
