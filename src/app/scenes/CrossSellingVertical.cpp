// "CrossSellingVertical": the portrait cross-selling overlay over the kit's map, its banners
// side by side, with the close button "Fechar" below them.
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "ui/CrossSellingController.hpp"

namespace app {

void BuildCrossSellingVertical(engine::Scene& scene) {
    UICrossSelling* view = widgets::AddCrossSellingView(scene, {{-330, 0}, {330, 0}, {300, 600}});
    scene.CreateGameObject("CrossSellingController")
        ->AddComponent<CrossSellingController>()
        ->uiCrossSelling = view;
}

} // namespace app
