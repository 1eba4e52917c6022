// Facts about the device: its unique identifier, as the program or a test sets it.
//
// Main thread only. Without a set identifier, one is made up once per process.
#pragma once

#include <string>

namespace engine {

class SystemInfo {
public:
    static const std::string& DeviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(std::string identifier);
    // 32 random hexadecimal digits, the form identifiers made up here take.
    static std::string NewIdentifier();
};

} // namespace engine
