// What the two cross-selling overlays' controllers share: on their first frame they fetch the
// title data, read the banner list under their own key and fill the view. The close action lets
// the map scroll again and closes the overlay's scene; it is attached before the request leaves,
// so that the overlay can be closed whatever the answer is.
//
// Main thread only. Nothing is retried; a failed request leaves the list empty (the PlayFab
// client logs why), and an unreadable list is one error line.
#pragma once

#include "engine/Object.hpp"
#include "framework/core/BaseController.hpp"
#include "ui/UICrossSelling.hpp"

#include <functional>
#include <string_view>

class CrossSellingOverlay : public BaseController {
public:
    engine::Ref<UICrossSelling> uiCrossSelling;

protected:
    CrossSellingOverlay(std::string_view sceneName, std::string_view titleDataKey);
    void Start() override;

private:
    void ShowBanners(const std::string& list);

    std::string_view m_sceneName;
    std::string_view m_titleDataKey;
    std::function<void()> m_closeAction;
};
