// The "PD" record as the device stores it, read with UserData::FromJson. A record that reads
// must write text that reads back into the same record.
#include "backend/UserData.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using Project::Shared::Scripts::UserData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto record = UserData::FromJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!record) {
        return 0;
    }
    const std::string written = UserData::ToJson(*record);
    const auto again = UserData::FromJson(written);
    if (!again || UserData::ToJson(*again) != written) {
        std::fprintf(stderr, "does not read back: %s\n", written.c_str());
        std::abort();
    }
    return 0;
}
