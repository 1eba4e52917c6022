// Keeps an interface panel inside the screen's safe area (clear of notches, rounded corners and
// system bars) by anchoring it to that area as fractions of the screen; while the shared banner
// flag is on, the panel's lower edge is raised by a standard banner's height so that the ad
// banner at the bottom of the screen never covers it. Checks every frame and re-applies only
// when the area, the flag, the screen size or the orientation changed.
//
// Main thread only. The panel is the rect transform of the component's own object; an object
// without one is destroyed with one error line.
#pragma once

#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Object.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"
#include "engine/Vector.hpp"
#include "framework/core/Bool.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace Pellick {

class SafeArea : public engine::Component {
public:
    enum class SimDevice : std::int32_t {
        None = 0,
        iPhoneX = 1,
        iPhoneXsMax = 2,
        Pixel3XL_LSL = 3,
        Pixel3XL_LSR = 4,
    };

    // What the per-frame check reads comes first, next to the state the frame loop reads
    // anyway: an unchanged frame then costs little more than an idle component.
    engine::Rect lastSafeArea;
    std::pair<std::int32_t, std::int32_t> LastScreenSize{0, 0};
    engine::ScreenOrientation LastOrientation = engine::ScreenOrientation::AutoRotation;
    bool lastShowingBanner = false;
    // Shared with whatever shows the bottom banner; none reads as off.
    std::shared_ptr<Bool> isShowingBanner;

private:
    // The screen's revision at the last full check; one before the first, so that it runs.
    // A full check compares every value, so a setter that changed nothing applies nothing.
    std::uint64_t m_screenRevision = engine::Screen::Revision() - 1;

public:
    engine::Ref<engine::RectTransform> Panel;
    bool ConformX = true; // false: the panel spans the full width
    bool ConformY = true; // false: the panel spans the full height
    bool Logging = false;
    engine::Ref<engine::Image> defaultBanner; // carried for the scene; not used here

    // The authoring tool's preview of devices with cut-outs: `Sim` picks one of the normalised
    // safe areas below (element 0 portrait, element 1 landscape). The simulation never applies
    // outside the authoring tool, and this build has none, so `GetSafeArea` always reports the
    // platform's area.
    inline static SimDevice Sim = SimDevice::None;
    std::array<engine::Rect, 2> NSA_iPhoneX{{
        {0, 102.0f / 2436, 1, 2202.0f / 2436},
        {132.0f / 2436, 63.0f / 1125, 2172.0f / 2436, 1062.0f / 1125},
    }};
    std::array<engine::Rect, 2> NSA_iPhoneXsMax{{
        {0, 102.0f / 2688, 1, 2454.0f / 2688},
        {132.0f / 2688, 63.0f / 1242, 2424.0f / 2688, 1179.0f / 1242},
    }};
    std::array<engine::Rect, 2> NSA_Pixel3XL_LSL{{
        {0, 0, 1, 2789.0f / 2960},
        {171.0f / 2960, 0, 2789.0f / 2960, 1},
    }};
    std::array<engine::Rect, 2> NSA_Pixel3XL_LSR{{
        {0, 0, 1, 2789.0f / 2960},
        {0, 0, 2789.0f / 2960, 1},
    }};

    // A standard banner's height in pixels: 50 density-independent units.
    static float adHeight();

    // Out of line, so that the per-frame check in `Update` saves no registers for it.
    [[gnu::noinline]] void Refresh();
    // In pixels, origin bottom left.
    engine::Rect GetSafeArea() const;
    void ApplySafeArea(engine::Rect r);

protected:
    void Awake() override;
    void Update() override;

private:
    bool ShowingBanner() const { return isShowingBanner && isShowingBanner->Value; }
    // Nothing of the screen was set since the last full check, and the banner flag is as it was.
    bool Unchanged() const {
        return engine::Screen::Revision() == m_screenRevision &&
               ShowingBanner() == lastShowingBanner;
    }
};

} // namespace Pellick
