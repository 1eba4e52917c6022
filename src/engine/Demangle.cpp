/*
 * Asks the C++ ABI for the readable name, falling back to the given one.
 */
#include "engine/Demangle.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace engine {

std::string Demangle(const char* mangled) {
    int status = 0;
    // The ABI allocates the result with malloc, hence `free` as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

} // namespace engine
