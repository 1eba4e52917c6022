/*
 * Reports the type whose empty handle was dereferenced, then ends the process so that the caller
 * never receives a null pointer.
 */
#include "engine/Object.hpp"

#include "engine/Log.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <string>

namespace engine {

void detail::DereferencedEmptyRef(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // When demangling fails, the raw type name is logged instead.
    Log::Error("Ref<" + std::string(status == 0 && name ? name.get() : type.name()) +
               ">: dereferenced with no live object (it was destroyed, or never set)");
    std::abort();
}

} // namespace engine
