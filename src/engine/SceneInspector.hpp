// The scene inspector: the loaded scenes and their objects as JSON, what the engine's hierarchy
// window would show (active flags, components, position and scale, rectangles, texts and button
// labels, the pictures of image widgets and world sprites), so that a bug report can show the state
// of a screen.
//
// Main thread only, while a runtime exists. Scenes still loading or being unloaded are left out;
// the persistent scene comes last, always. Not supported: reading a dump back into scenes, or
// fields of components beyond the ones named here.
#pragma once

#include "engine/Result.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class SceneInspector {
public:
    // {"scenes": [{"name", "objects": [{"name", "activeSelf", "activeInHierarchy", "components",
    // "position", "scale", "children", and "rect", "text", "label", "image", "sprite" where they
    // apply}]}]}.
    static nlohmann::ordered_json Dump();
    // `Dump()` pretty-printed, put in place of `file` as `AtomicFile` does: a reader finds the old
    // dump or the whole new one, and a target that is not a regular file is refused.
    static Status Write(const std::filesystem::path& file);

    // A demangled C++ type name without its namespace qualifiers: "Vantrel::SoundManager" gives
    // "SoundManager", "a::Box<b::Item, 2>" gives "Box<Item, 2>".
    static std::string UnqualifiedName(std::string name);
};

} // namespace engine
