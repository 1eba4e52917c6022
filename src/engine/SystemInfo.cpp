/*
 * Keeps one identifier string for the whole process; the getter returns a reference to it, so a
 * later set changes what earlier callers see through theirs.
 */
#include "engine/SystemInfo.hpp"

#include "engine/Identifiers.hpp"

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
    return Identifiers::Hex(16, "device id");
}

} // namespace engine
