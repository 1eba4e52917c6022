/*
 * Keeps a panel's anchors on the screen's safe area, less a strip at the bottom while a banner
 * shows. Awake finds the rectangle and applies the area once; Update then checks each frame and
 * refreshes on a change. Refresh compares the actual values before handing over to ApplySafeArea,
 * which records what it applied and writes the anchors as fractions of the screen.
 */
#include "ui/SafeArea.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

#include <fmt/format.h>

namespace Pellick {

// A height of 50 density-independent pixels in real ones: at 320 dpi, 320 / 160 * 50 = 100 pixels.
float SafeArea::adHeight() {
    return engine::Screen::Dpi() / 160.0f * 50.0f;
}

void SafeArea::Awake() {
    Panel = dynamic_cast<engine::RectTransform*>(GetTransform());
    if (!Panel) {
        engine::Log::Error("SafeArea: cannot apply the safe area, there is no rect transform on " +
                           GetGameObject()->GetName());
        // Disabled too, so that it has no Update before the end-of-frame destruction.
        SetEnabled(false);
        engine::Object::Destroy(GetGameObject());
        return;
    }
    Refresh();
}

void SafeArea::Update() {
    if (!Unchanged()) {
        Refresh();
    }
}

void SafeArea::Refresh() {
    if (Unchanged()) {
        return;
    }
    const engine::Rect r = GetSafeArea();
    const std::pair<std::int32_t, std::int32_t> size{engine::Screen::Width(),
                                                     engine::Screen::Height()};
    const engine::ScreenOrientation orientation = engine::Screen::Orientation();
    // Size counts even when the area is the same, since the anchors are fractions of it.
    if (r != lastSafeArea || ShowingBanner() != lastShowingBanner || size != LastScreenSize ||
        orientation != LastOrientation) {
        LastScreenSize = size;
        LastOrientation = orientation;
        ApplySafeArea(r);
    }
    // Must follow ApplySafeArea, which sets the revision one behind.
    m_screenRevision = engine::Screen::Revision();
}

engine::Rect SafeArea::GetSafeArea() const {
    return engine::Screen::SafeArea();
}

void SafeArea::ApplySafeArea(engine::Rect r) {
    // Stored before the axis overrides below, so that Refresh compares like with like.
    lastSafeArea = r;
    lastShowingBanner = ShowingBanner();
    // An area applied from outside is compared in full on the next check.
    m_screenRevision = engine::Screen::Revision() - 1;
    const auto width = static_cast<float>(engine::Screen::Width());
    const auto height = static_cast<float>(engine::Screen::Height());
    if (!ConformX) {
        r.x = 0;
        r.width = width;
    }
    if (!ConformY) {
        r.y = 0;
        r.height = height;
    }
    // Avoids dividing by zero while the screen has no size.
    if (width > 0 && height > 0 && Panel) {
        engine::Vector2 anchorMin{r.x, r.y};
        if (lastShowingBanner) {
            anchorMin.y += adHeight();
        }
        engine::Vector2 anchorMax{r.x + r.width, r.y + r.height};
        // On a 1080 x 2400 screen with y = 60, height 2220 and a 100-pixel banner, the anchors run
        // from 160 / 2400 = 0.067 to 2280 / 2400 = 0.95 vertically.
        anchorMin = {anchorMin.x / width, anchorMin.y / height};
        anchorMax = {anchorMax.x / width, anchorMax.y / height};
        // A negative fraction leaves the previous anchors in place.
        if (anchorMin.x >= 0 && anchorMin.y >= 0 && anchorMax.x >= 0 && anchorMax.y >= 0) {
            Panel->AnchorMin = anchorMin;
            Panel->AnchorMax = anchorMax;
        }
    }
    if (Logging) {
        engine::Log::Info(fmt::format("New safe area applied to {0}: x={1}, y={2}, w={3}, h={4} "
                                      "on full extents w={5}, h={6}",
                                      GetGameObject()->GetName(), r.x, r.y, r.width, r.height,
                                      engine::Screen::Width(), engine::Screen::Height()));
    }
}

} // namespace Pellick
