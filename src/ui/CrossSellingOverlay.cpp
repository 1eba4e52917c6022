/*
 * Prepares one close action at construction; on start it goes to the view, and later to each
 * banner item as well. The title data's answer is looked up under the overlay's key, parsed as a
 * whole and only then shown.
 */
#include "ui/CrossSellingOverlay.hpp"

#include "engine/Log.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"

#include <string>

// Both names are kept as views, so the caller must pass text that outlives the controller, such as
// a static constant. The close action captures the scene name and not `this`, so it does not
// depend on the controller being alive.
CrossSellingOverlay::CrossSellingOverlay(std::string_view sceneName, std::string_view titleDataKey)
    : m_sceneName(sceneName), m_titleDataKey(titleDataKey), m_closeAction([sceneName] {
          kit::MapCamera::DragBlocked = false;
          BaseController::Hide(sceneName);
      }) {}

void CrossSellingOverlay::Start() {
    if (uiCrossSelling) {
        uiCrossSelling->AttachCloseAction(m_closeAction);
    }
    // The answer can arrive after the overlay has closed; the reference then tests false and the
    // result is dropped.
    const engine::Ref<CrossSellingOverlay> self(this);
    PlayFab::PlayFabClientAPI::GetTitleData(
        {},
        [self](const PlayFab::ClientModels::GetTitleDataResult& result) {
            if (!self) {
                return;
            }
            const auto value = result.Data.find(std::string(self->m_titleDataKey));
            if (value == result.Data.end()) {
                engine::Log::Error("CrossSelling: the title data has no \"" +
                                   std::string(self->m_titleDataKey) + "\"");
                return;
            }
            self->ShowBanners(value->second);
        },
        [](const PlayFab::PlayFabError&) {});
}

void CrossSellingOverlay::ShowBanners(const std::string& list) {
    auto banners = BannersStruct::ListFromJson(list);
    if (!banners) {
        engine::Log::Error("CrossSelling: the title data \"" + std::string(m_titleDataKey) +
                           "\" is not a list of banners: " + banners.Error());
        return;
    }
    if (!uiCrossSelling) {
        return;
    }
    for (BannersStruct& banner : *banners) {
        uiCrossSelling->Instantiate(std::move(banner), m_closeAction);
    }
}
