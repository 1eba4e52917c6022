// The scene inspector: the loaded scenes and their objects as JSON, what the engine's hierarchy
// window would show (active flags, components, position and scale, rectangles, texts and button
// labels, the pictures of image widgets and world sprites), so that a bug report can show the state
// of a screen. Interface objects show where they lie on the screen and texts how large they come
// out (`TextMetrics.hpp`); a caller adds what only it knows of an object through an annotation.
//
// Main thread only, while a runtime exists. Scenes still loading or being unloaded are left out;
// the persistent scene comes last, always. Not supported: reading a dump back into scenes, or
// fields of components beyond the ones named here.
#pragma once

#include "engine/Result.hpp"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class GameObject;

class SceneInspector {
public:
    // Adds members to an object's JSON, before its children.
    using Annotation = std::function<void(const GameObject&, nlohmann::ordered_json&)>;

    // {"scenes": [{"name", "objects": [{"name", "activeSelf", "activeInHierarchy", "components",
    // "position", "scale", "children", and "rect", "screenRect", "text", "textSize", "fits",
    // "label", "image", "sprite" where they apply}]}]}.
    static nlohmann::ordered_json Dump(const Annotation& annotate = {});
    // `Dump()` pretty-printed, put in place of `file` as `AtomicFile` does: a reader finds the old
    // dump or the whole new one, and a target that is not a regular file is refused.
    static Status Write(const std::filesystem::path& file, const Annotation& annotate = {});

    // A demangled C++ type name without its namespace qualifiers: "Vantrel::SoundManager" gives
    // "SoundManager", "a::Box<b::Item, 2>" gives "Box<Item, 2>".
    static std::string UnqualifiedName(std::string name);
};

} // namespace engine
