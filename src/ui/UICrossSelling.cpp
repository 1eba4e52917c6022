/*
 * Adds one banner item per call, placed by the number of items already made. The close button is
 * wired before the template is checked, so it works even when no item can be made.
 */
#include "ui/UICrossSelling.hpp"

#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"

void UICrossSelling::AttachCloseAction(std::function<void()> onButtonCloseClick) {
    // A missing button does not set the flag, so a later call can still attach its action.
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
        // Counted before the new item is appended: the third item is moved by twice the spacing.
        rect->AnchoredPosition =
            rect->AnchoredPosition + itemSpacing * static_cast<float>(m_items.size());
    }
    m_items.emplace_back(item);
    item->Initialize(std::move(spriteBanner));
}
