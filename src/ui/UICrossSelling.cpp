/*
 * Adds banner copies to the list as they arrive and leaves the scaling to the next frame.
 * `Instantiate` only appends and places a copy; `Update` then sees that the item count or the
 * screen revision differs from the last fit and has `FitList` measure the items, so several
 * banners added between two updates cost one fit.
 */
#include "ui/UICrossSelling.hpp"

#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"

#include <algorithm>
#include <limits>

void UICrossSelling::AttachCloseAction(std::function<void()> onButtonCloseClick) {
    // Without a button the flag stays unset, so a later call can still attach. An empty action
    // does use up the single attachment.
    if (m_closeAttached || !buttonClose) {
        return;
    }
    m_closeAttached = true;
    buttonClose->OnClick.AddListener([action = std::move(onButtonCloseClick)] {
        if (action) {
            action();
        }
    });
}

void UICrossSelling::Instantiate(BannersStruct spriteBanner,
                                 std::function<void()> onButtonCloseClick) {
    AttachCloseAction(std::move(onButtonCloseClick));
    if (!itemTemplate || !transformParent) {
        return;
    }
    ItemCrossSelling* item = itemTemplate->CopyUnder(*transformParent);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(item->GetGameObject()->GetTransform())) {
        // Counted before the copy is appended: the first moves by nothing, the third by twice
        // `itemSpacing`.
        rect->AnchoredPosition =
            rect->AnchoredPosition + itemSpacing * static_cast<float>(m_items.size());
    }
    m_items.emplace_back(item);
    item->Initialize(std::move(spriteBanner));
}

void UICrossSelling::Update() {
    if (m_fittedCount != m_items.size() || m_fittedRevision != engine::Screen::Revision()) {
        FitList();
    }
}

void UICrossSelling::FitList() {
    // Recorded before the early returns, so a list that cannot be fitted is not measured again
    // every frame.
    m_fittedCount = m_items.size();
    m_fittedRevision = engine::Screen::Revision();
    auto* list = dynamic_cast<engine::RectTransform*>(transformParent.Get());
    if (!list) {
        return;
    }
    // The banners' extent in the list's own units, around its pivot.
    const engine::Rect area = list->GetRect();
    // Starts inside out, so that with no measurable item `right <= left` holds below and the scale
    // stays as it was.
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = std::numeric_limits<float>::lowest(), top = right;
    for (const auto& item : m_items) {
        const auto* rect =
            item ? dynamic_cast<const engine::RectTransform*>(item->GetTransform()) : nullptr;
        if (rect) {
            const engine::Rect placed = rect->PlaceIn(area);
            left = std::min(left, placed.x);
            bottom = std::min(bottom, placed.y);
            right = std::max(right, placed.x + placed.width);
            top = std::max(top, placed.y + placed.height);
        }
    }
    if (right <= left || top <= bottom || area.width <= 0 || area.height <= 0) {
        return;
    }
    // The tighter axis decides: banners 500 by 200 in an area of 600 by 400 allow 1.2 and 2,
    // giving 1.2.
    const float scale =
        std::min({MAX_SCALE, area.width / (right - left), area.height / (top - bottom)});
    list->LocalScale = {scale, scale, 1};
}
