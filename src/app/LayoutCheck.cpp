/*
 * Collects the active buttons and texts of the current interface layout in one pass, then runs
 * each rule over the lists and gathers a line for each breach. The lists differ on purpose: bounds
 * are checked on every collected object, size on every active button, overlap only on buttons that
 * can take a tap. A breach does not stop the check, so one object can appear in several lines. The
 * overlap rule also asks the event system what a tap would hit, so the layout and the pointer must
 * describe the same frame.
 */
#include "app/LayoutCheck.hpp"

#include "app/OnScreen.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/EventSystem.hpp"
#include "engine/GameObject.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "ui/SafeArea.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <optional>

namespace app {
namespace {

// Rectangles are floats: a hundredth of a pixel is rounding, not a fault.
constexpr float SLACK = 0.01f;

// Borrows the object and copies its rectangle; it is meant to live only as long as one check.
struct Placed {
    const engine::GameObject* object;
    engine::Rect rect;
};

std::string Shown(const engine::Rect& r) {
    return fmt::format("[{}, {}, {}, {}]", r.x, r.y, r.width, r.height);
}

// Each edge may stick out by SLACK: on a screen 1080 wide, a right edge at 1080.005 passes and one
// at 1080.02 does not.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.x >= outer.x - SLACK && inner.y >= outer.y - SLACK &&
           inner.x + inner.width <= outer.x + outer.width + SLACK &&
           inner.y + inner.height <= outer.y + outer.height + SLACK;
}

// The shared span runs from the larger start to the smaller end. For x 0 to 100 and 90 to 140 it
// is 100 - 90 = 10. Rectangles that only touch give 0 and separate ones a negative span, so
// neither counts; both directions must exceed SLACK.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    const float width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > SLACK && height > SLACK;
}

// The safe area the nearest panel around `object` keeps to, if one does.
std::optional<engine::Rect> SafeAreaFor(const engine::GameObject& object) {
    // The walk starts at the object itself and goes up to the root. A disabled panel is passed
    // over, and the first enabled one decides, even if another lies further out.
    for (const engine::Transform* node = object.GetTransform(); node; node = node->GetParent()) {
        const auto* panel = node->GetGameObject()->GetComponent<Pellick::SafeArea>();
        if (panel && panel->IsActiveAndEnabled()) {
            engine::Rect area = panel->GetSafeArea();
            // A panel that does not conform along an axis may use the whole screen there, so the
            // area is widened to match before anything is compared with it.
            if (!panel->ConformX) {
                area.x = 0;
                area.width = static_cast<float>(engine::Screen::Width());
            }
            if (!panel->ConformY) {
                area.y = 0;
                area.height = static_cast<float>(engine::Screen::Height());
            }
            return area;
        }
    }
    return std::nullopt;
}

// Whether the button could be tapped somewhere: shown, interactable, and under no canvas that
// stops the pointer all over the screen. Overlapping buttons are a fault even where one covers the
// other's centre.
bool Tappable(const engine::Button& button, std::optional<int> coveringOrder) {
    // The sorting order is compared on the root canvas. An order equal to the covering one still
    // takes taps, while a button without a canvas counts as covered whenever a covering order
    // exists.
    const engine::Canvas* canvas = engine::Canvas::RootOf(button.GetTransform());
    return OnScreen::IsShown(button) && button.IsInteractable() &&
           (!coveringOrder || (canvas && canvas->SortingOrder >= *coveringOrder));
}

// Whether a tap at the button's centre reaches a group that blocks the pointer and does not
// hold the button.
bool CoveredByBlockingGroup(const Placed& button) {
    const engine::Vector2 centre{button.rect.x + button.rect.width / 2,
                                 button.rect.y + button.rect.height / 2};
    const engine::GameObject* hit = engine::EventSystem::Current().RaycastAt(centre);
    // Nothing hit, or a hit within the button's own hierarchy, means no group is in the way.
    if (!hit || hit->GetTransform()->IsChildOf(*button.object->GetTransform())) {
        return false;
    }
    for (const engine::Transform* node = hit->GetTransform(); node; node = node->GetParent()) {
        const engine::GameObject& holder = *node->GetGameObject();
        const auto* group = holder.GetComponent<engine::CanvasGroup>();
        if (group && group->IsActiveAndEnabled() && group->BlocksRaycasts) {
            // The nearest enabled blocking group above the hit settles it. If it holds the button
            // too, as when two buttons of one dialog overlap, it does not excuse the overlap, and
            // the pair is still reported.
            return !button.object->GetTransform()->IsChildOf(*holder.GetTransform());
        }
    }
    return false;
}

} // namespace

std::vector<std::string> LayoutCheck::Violations() {
    std::vector<Placed> placed;  // every active object with a button or a text, once
    std::vector<Placed> buttons; // the active buttons
    std::vector<Placed> tappable;
    std::vector<const engine::InterfaceLayout::Item*> texts;
    engine::InterfaceLayout& layout = engine::InterfaceLayout::Current();
    const auto& items = layout.Items();
    const std::optional<int> covering = layout.CoveringOrder();
    for (const auto& root : layout.Canvases()) {
        // Each canvas owns the half-open range from begin to end of the one shared item list.
        for (std::uint32_t i = root.begin; i < root.end; ++i) {
            const engine::InterfaceLayout::Item& item = items[i];
            const auto* button = item.object->GetComponent<engine::Button>();
            const bool hasButton = button && button->IsActiveAndEnabled();
            const bool hasText = item.text && item.text->IsActiveAndEnabled();
            // An object with both a button and a text passes here once, so the bounds rules report
            // it once, though it joins both the buttons and the texts.
            if (!item.rect || (!hasButton && !hasText)) {
                continue;
            }
            const Placed here{item.object, item.screen};
            placed.push_back(here);
            if (hasButton) {
                buttons.push_back(here);
                if (Tappable(*button, covering)) {
                    tappable.push_back(here);
                }
            }
            if (hasText) {
                // Points into the layout's own items, so the layout must not be rebuilt before the
                // last loop has read them.
                texts.push_back(&item);
            }
        }
    }

    std::vector<std::string> lines;
    const engine::Rect screen{0, 0, static_cast<float>(engine::Screen::Width()),
                              static_cast<float>(engine::Screen::Height())};
    for (const Placed& item : placed) {
        if (!Inside(item.rect, screen)) {
            lines.push_back(fmt::format("{} lies outside the screen: {} on {} x {}",
                                        item.object->PathFromRoot(), Shown(item.rect), screen.width,
                                        screen.height));
        }
        // Separate from the screen test above: an object beyond both the screen and its safe area
        // gets two lines.
        if (const auto area = SafeAreaFor(*item.object); area && !Inside(item.rect, *area)) {
            lines.push_back(fmt::format("{} lies outside the safe area its panel keeps to: {} "
                                        "not inside {}",
                                        item.object->PathFromRoot(), Shown(item.rect),
                                        Shown(*area)));
        }
    }
    for (std::size_t i = 0; i < tappable.size(); ++i) {
        // Starting at i + 1 visits each pair once and never compares a button with itself.
        for (std::size_t j = i + 1; j < tappable.size(); ++j) {
            // The rectangle test comes first, so the raycasts run only for pairs that do overlap.
            // One covered button is enough to drop the pair.
            if (Overlap(tappable[i].rect, tappable[j].rect) &&
                !CoveredByBlockingGroup(tappable[i]) && !CoveredByBlockingGroup(tappable[j])) {
                lines.push_back(fmt::format("{} and {} take taps and overlap: {} and {}",
                                            tappable[i].object->PathFromRoot(),
                                            tappable[j].object->PathFromRoot(),
                                            Shown(tappable[i].rect), Shown(tappable[j].rect)));
            }
        }
    }
    // Runs over all active buttons, so one that is not interactable or is covered must still be
    // large enough.
    for (const Placed& button : buttons) {
        const float shorter = std::min(button.rect.width, button.rect.height);
        // A dp is one pixel at 160 dpi. At 420 dpi a shorter side of 126 pixels gives 126 * 160 /
        // 420 = 48 dp and passes, while 120 pixels gives about 45.7 and is reported.
        const float dp = shorter * 160 / engine::Screen::Dpi();
        if (dp < MIN_BUTTON_DP - SLACK) {
            lines.push_back(fmt::format("{} is {:.1f} dp on its shorter side, less than {} dp",
                                        button.object->PathFromRoot(), dp, MIN_BUTTON_DP));
        }
    }
    for (const engine::InterfaceLayout::Item* item : texts) {
        // Uses the measurement already stored with the item, so the text is judged as the layout
        // last measured it.
        const engine::TextMetrics::Measured& drawn = item->measured;
        if (!drawn.fits) {
            lines.push_back(fmt::format("{}: its text does not fit: [{}, {}] drawn in [{}, {}]",
                                        item->object->PathFromRoot(), drawn.size.x, drawn.size.y,
                                        item->screen.width, item->screen.height));
        }
    }
    return lines;
}

} // namespace app
