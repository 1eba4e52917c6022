/*
 * Holds one identifier for the process, made on first access and replaceable afterwards.
 */
#include "engine/SystemInfo.hpp"

#include <fmt/format.h>
#include <random>

namespace engine {
namespace {

std::string& Identifier() {
    static std::string identifier = SystemInfo::NewIdentifier();
    return identifier;
}

} // namespace

const std::string& SystemInfo::DeviceUniqueIdentifier() {
    return Identifier();
}

void SystemInfo::SetDeviceUniqueIdentifier(std::string identifier) {
    Identifier() = std::move(identifier);
}

std::string SystemInfo::NewIdentifier() {
    std::random_device random;
    std::string identifier;
    for (int i = 0; i < 4; ++i) {
        // Zero-padding keeps each part at eight digits, so 0x2a becomes "0000002a" and four parts
        // give 32.
        identifier += fmt::format("{:08x}", random());
    }
    return identifier;
}

} // namespace engine
