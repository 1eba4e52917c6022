// Base of the scene controllers: opens and closes scenes by name, with a guard against opening
// an additive scene that is already open.
#pragma once

#include "engine/Component.hpp"
#include "engine/Scene.hpp"

#include <string_view>

class BaseController : public engine::Component {
public:
    // Starts loading the scene unless the guard stops it. True only when the guard found the
    // scene already loaded (additive, duplicates not ignored) and started nothing; false when a
    // load was started or the name was empty. The guard sees loaded scenes only, so a second
    // call while the first load is in flight starts a second load.
    static bool Show(std::string_view sceneName, engine::LoadSceneMode mode,
                     bool ignoreDuplicatedScenes);
    // Starts unloading the scene if it is loaded; otherwise does nothing.
    static void Hide(std::string_view sceneName);

protected:
    BaseController() = default;
};
