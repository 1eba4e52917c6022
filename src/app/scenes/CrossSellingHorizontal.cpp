// "CrossSellingHorizontal": the landscape cross-selling overlay over the kit's map, its banners
// one under the other, with the close button "Fechar" below them.
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "ui/CrossSellingHController.hpp"

namespace app {

void BuildCrossSellingHorizontal(engine::Scene& scene) {
    UICrossSelling* view = widgets::AddCrossSellingView(scene, {{0, 230}, {0, -230}, {440, 220}});
    scene.CreateGameObject("CrossSellingHController")
        ->AddComponent<CrossSellingHController>()
        ->uiCrossSelling = view;
}

} // namespace app
