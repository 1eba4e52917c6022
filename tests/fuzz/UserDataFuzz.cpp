// The "PD" record as the device stores it, read with UserData::FromJson. A record that reads
// must write text that reads back into the same record.
#include "backend/UserData.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using Project::Shared::Scripts::UserData;
using Project::Shared::Scripts::Structs::UserStruct;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UserStruct record;
    if (!UserData::FromJson(std::string(reinterpret_cast<const char*>(data), size), record)) {
        return 0;
    }
    const std::string written = UserData::ToJson(record);
    UserStruct again;
    if (!UserData::FromJson(written, again) || UserData::ToJson(again) != written) {
        std::fprintf(stderr, "does not read back: %s\n", written.c_str());
        std::abort();
    }
    return 0;
}
