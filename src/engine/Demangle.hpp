// A C++ type's name as written in the source (`engine::AudioClip`), for log lines and the scene
// inspector.
//
// Any thread. Not supported: names of anything but types; a name the ABI cannot demangle comes
// back as it was given.
#pragma once

#include <string>

namespace engine {

// `mangled` is what `typeid(...).name()` gives.
std::string Demangle(const char* mangled);

} // namespace engine
