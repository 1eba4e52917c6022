// The scene builders of the application, registered by name.
#pragma once

namespace engine {
class Scene;
}

namespace app {

// Registers every scene below with the running runtime.
void RegisterScenes();

void BuildVinheta(engine::Scene& scene);

} // namespace app
