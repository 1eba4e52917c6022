// The scene builders of the application, registered by name.
#pragma once

namespace engine {
class Scene;
}

namespace app {

// Registers every scene below with the running runtime, and connects the kit's currency
// manager to the local user record, its sound cues to the sound manager and its warnings to the
// warning box.
void RegisterScenes();

void BuildSplash(engine::Scene& scene);
void BuildVinheta(engine::Scene& scene);
void BuildGenericModal(engine::Scene& scene);
void BuildDoubleModal(engine::Scene& scene);
void BuildCrossSellingVertical(engine::Scene& scene);
void BuildCrossSellingHorizontal(engine::Scene& scene);
void BuildMain(engine::Scene& scene);
void BuildGame(engine::Scene& scene);
void BuildGoogleSignIn(engine::Scene& scene);

} // namespace app
