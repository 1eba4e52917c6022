// Script files as ScriptRunner::Parse reads them, faults of the local backend included.
#include "app/ScriptRunner.hpp"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    (void)app::ScriptRunner::Parse(in, "fuzz.script");
    return 0;
}
