// The view of a cross-selling overlay: one banner item per banner, copied from a template into a
// list, and the close button. The list is scaled, about the middle of `transformParent`'s
// rectangle, so that the banners fill as much of it as they can (at most `MAX_SCALE` times their
// size): they keep to their overlay on a small phone and do not sit small in a tablet's. Lay the
// list out around that middle.
//
// Main thread only.
#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Transform.hpp"
#include "engine/Vector.hpp"
#include "ui/BannersStruct.hpp"
#include "ui/ItemCrossSelling.hpp"

#include <cstdint>
#include <functional>
#include <vector>

class UICrossSelling : public engine::Component {
public:
    engine::Ref<engine::Transform> transformParent;
    engine::Ref<ItemCrossSelling> itemTemplate;
    engine::Ref<engine::Button> buttonClose;
    // How far each item sits from the one before it; the first sits where the template does.
    engine::Vector2 itemSpacing;

    static constexpr float MAX_SCALE = 1.5f;

    // Attaches the close action to the close button, the first time only: however many banners
    // follow, a click runs it once. An empty action is skipped at click time.
    void AttachCloseAction(std::function<void()> onButtonCloseClick);
    // Attaches the close action (as above), then appends a copy of the template to the list and
    // initialises it with the banner.
    void Instantiate(BannersStruct spriteBanner, std::function<void()> onButtonCloseClick);

    // The banner items made so far, in the list's order.
    const std::vector<engine::Ref<ItemCrossSelling>>& Items() const { return m_items; }

protected:
    // Fits the list again after a new banner or a change of the screen.
    void Update() override;

private:
    void FitList();

    bool m_closeAttached = false;
    std::uint64_t m_fittedRevision = 0;
    std::size_t m_fittedCount = 0;
    std::vector<engine::Ref<ItemCrossSelling>> m_items;
};
