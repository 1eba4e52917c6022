/*
 * Turns the trees under the root canvases into one flat list of items and computes for each its
 * screen rectangle, its opacity and whether it takes the pointer. Touch notes changed transforms;
 * Update, which the readers except HitAt run first, rebuilds the list if the structure version
 * moved, recomputes the touched ranges, restacks the canvases in Order and, where needed, gathers
 * the hit list in CollectTakers. Item indexes tie m_items, m_parts and m_hitOf together and hold
 * until the next Rebuild.
 */
#include "engine/InterfaceLayout.hpp"

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasScaler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Log.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "engine/Tracked.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace engine {
namespace {

bool Live(const Component* component) {
    return component && component->IsActiveAndEnabled();
}

} // namespace

void NoteLayoutChange(const Component& owner) {
    // A component without an object has no place in the tree, and without a runtime there is no
    // layout to tell.
    if (owner.GetGameObject() && Runtime::Exists()) {
        Runtime::Current().GetInterfaceLayout().Touch(*owner.GetTransform());
    }
}

InterfaceLayout& InterfaceLayout::Current() {
    return Runtime::Current().GetInterfaceLayout();
}

void InterfaceLayout::Touch(const Transform& transform) {
    if (m_everything) {
        return;
    }
    // A burst of changes costs no more than laying out everything once.
    if (m_touched.size() > m_items.size()) {
        m_everything = true;
        m_touched.clear();
        return;
    }
    m_touched.push_back(&transform);
}

// ---- Structure ------------------------------------------------------------------------------

void InterfaceLayout::Rebuild() {
    m_items.clear();
    m_parts.clear();
    m_takers.clear();
    m_all.clear();
    m_index.clear();
    m_aboveCanvas.clear();
    const SceneStack& scenes = m_runtime.m_sceneStack;
    std::size_t sceneIndex = 0;
    auto addScene = [&](const std::shared_ptr<SceneData>& scene) {
        for (GameObject* root : Scene(scene).GetRootGameObjects()) {
            AddCanvases(root, scene.get(), sceneIndex);
        }
        ++sceneIndex;
    };
    for (const auto& scene : scenes.Listed()) {
        addScene(scene);
    }
    addScene(scenes.Persistent());
    // A closing entry: the takers of item i run from m_parts[i] to m_parts[i + 1], and the last
    // item needs a next one too.
    m_parts.push_back({nullptr, static_cast<std::uint32_t>(m_takers.size())});
    m_canvasScale.assign(m_all.size(), 1);
    // Objects above a root canvas are not items, yet their activity and groups reach it, so a
    // touch on one must find each canvas below it.
    for (std::uint32_t c = 0; c < m_all.size(); ++c) {
        for (const Transform* node = m_all[c].canvas->GetTransform()->GetParent(); node;
             node = node->GetParent()) {
            m_aboveCanvas.emplace(node, c);
        }
    }
    m_builtVersion = m_runtime.m_structureVersion;
    m_everything = true;
}

void InterfaceLayout::AddCanvases(GameObject* object, const SceneData* scene,
                                  std::size_t sceneIndex) {
    // The search stops at the first canvas on a branch; a canvas further down becomes an ordinary
    // item of that tree.
    if (const auto* canvas = object->GetComponent<Canvas>()) {
        const auto begin = static_cast<std::uint32_t>(m_items.size());
        AddTree(object, -1);
        m_all.push_back(
            {canvas, scene, sceneIndex, begin, static_cast<std::uint32_t>(m_items.size())});
        return;
    }
    for (Transform* child : object->GetTransform()->GetChildren()) {
        AddCanvases(child->GetGameObject(), scene, sceneIndex);
    }
}

// Depth first, an item before its children, so that a subtree is one unbroken range. A canvas
// holding A and C, with B under A, gives canvas 0, A 1, B 2 and C 3, with ends 4, 3, 3 and 4.
void InterfaceLayout::AddTree(GameObject* object, std::int32_t parent) {
    const auto index = static_cast<std::uint32_t>(m_items.size());
    Item item{};
    item.object = object;
    item.rect = dynamic_cast<const RectTransform*>(object->GetTransform());
    item.text = object->GetComponent<Text>();
    item.parent = parent;
    m_items.push_back(item);
    m_parts.push_back(
        {object->GetComponent<CanvasGroup>(), static_cast<std::uint32_t>(m_takers.size())});
    for (const Component* component : object->GetComponents<Component>()) {
        if (dynamic_cast<const Image*>(component) || dynamic_cast<const Text*>(component) ||
            dynamic_cast<const Button*>(component)) {
            m_takers.push_back(component);
        }
    }
    m_index.emplace(object->GetTransform(), index);
    for (Transform* child : object->GetTransform()->GetChildren()) {
        AddTree(child->GetGameObject(), static_cast<std::int32_t>(index));
    }
    // Written by index, since the children's push_back may have moved the vector's storage.
    m_items[index].end = static_cast<std::uint32_t>(m_items.size());
}

// ---- Layout ---------------------------------------------------------------------------------

void InterfaceLayout::Update() {
    if (m_builtVersion != m_runtime.m_structureVersion) {
        Rebuild();
    }
    if (m_screenRevision != Screen::Revision() ||
        m_measureRevision != TextMetrics::MeasureRevision()) {
        m_screenRevision = Screen::Revision();
        m_measureRevision = TextMetrics::MeasureRevision();
        m_everything = true;
    }
    m_lastRecomputed = 0;
    if (!m_everything && m_touched.empty()) {
        return;
    }
    // What changed, as ranges of items: an item and everything below it.
    const bool everything = m_everything;
    m_ranges.clear();
    if (everything) {
        m_ranges.emplace_back(0, static_cast<std::uint32_t>(m_items.size()));
    } else {
        for (const Transform* touched : m_touched) {
            if (const auto found = m_index.find(touched); found != m_index.end()) {
                m_ranges.emplace_back(found->second, m_items[found->second].end);
            }
            const auto [first, last] = m_aboveCanvas.equal_range(touched);
            for (auto above = first; above != last; ++above) {
                m_ranges.emplace_back(m_all[above->second].begin, m_all[above->second].end);
            }
        }
        // Sorting by start lets `done` skip overlaps and the canvas cursor move only forward:
        // ranges (2, 5), (3, 4) and (4, 8), ends exclusive, recompute items 2 to 4, then 5 to 7,
        // each once.
        std::sort(m_ranges.begin(), m_ranges.end());
    }
    m_touched.clear();
    m_everything = false;
    // Items are in depth-first order, so each parent is laid out before its children. The hit
    // list is collected again only when what is in it may have changed, else its rectangles
    // follow their items.
    bool regroup = everything;
    std::uint32_t done = 0;
    std::size_t canvas = 0;
    for (const auto& [begin, end] : m_ranges) {
        for (std::uint32_t i = std::max(begin, done); i < end; ++i) {
            while (m_all[canvas].end <= i) {
                ++canvas;
            }
            const Item& item = m_items[i];
            // Copied first: `item` is a reference, and Recompute overwrites what it shows.
            const bool shown = item.shown;
            const bool takesPointer = item.takesPointer;
            if (i == m_all[canvas].begin) {
                m_canvasScale[canvas] = CanvasScaler::ScaleOf(*item.object);
                // A canvas may have a new sorting order and still keep its place, say 5 instead of
                // 1 with no other canvas between; CollectTakers must run even then, as it alone
                // sets m_coveringOrder.
                regroup = true;
            }
            Recompute(i, m_canvasScale[canvas]);
            ++m_lastRecomputed;
            if (item.shown != shown || item.takesPointer != takesPointer) {
                regroup = true;
            } else if (!regroup && m_hitOf[i] != NOT_HIT) {
                m_hitBoxes[m_hitOf[i]] = HitBox(item.screen);
            }
        }
        done = std::max(done, end);
    }
    const bool restacked = Order();
    if (restacked || regroup) {
        CollectTakers();
    }
    if (restacked || m_lastRecomputed > 0) {
        ++m_revision;
    }
}

void InterfaceLayout::Recompute(std::uint32_t index, float canvasScale) {
    Item& item = m_items[index];
    const GameObject& object = *item.object;
    const Parts& parts = m_parts[index];
    const CanvasGroup* group = parts.group;
    const bool active = object.ActiveInHierarchy();
    if (item.parent < 0) {
        // A root canvas covers the screen, in its scaler's units.
        const auto width = static_cast<float>(Screen::Width());
        const auto height = static_cast<float>(Screen::Height());
        // A 1080x1920 screen at scale 2 gives 540x960 units, which toScreen maps back to the full
        // screen.
        item.local = {0, 0, width / canvasScale, height / canvasScale};
        item.toScreen = {canvasScale, canvasScale, 0, 0};
        item.screen = {0, 0, width, height};
        const CanvasGroup::Effect above = CanvasGroup::EffectOn(object.GetTransform()->GetParent());
        item.effect = group ? group->Apply(above) : above;
        item.alpha = Live(group) ? group->Alpha : 1;
        item.shown = active && item.effect.shown && item.alpha > 0;
    } else {
        const Item& parent = m_items[static_cast<std::uint32_t>(item.parent)];
        // A plain transform passes its parent's rectangle and mapping on; its own scale is not
        // read.
        item.local = item.rect ? item.rect->PlaceIn(parent.local) : parent.local;
        item.toScreen = parent.toScreen;
        if (item.rect) {
            // Scaling leaves the pivot where it was. With a parent mapping of scale 1 and offset
            // 0, x 100, width 200, pivot 0.5 and scale 0.5, the pivot point is 200, dx becomes
            // 100, and the item spans 150 to 250.
            item.toScreen =
                parent.toScreen.About({item.local.x + item.rect->Pivot->x * item.local.width,
                                       item.local.y + item.rect->Pivot->y * item.local.height},
                                      item.rect->LocalScale);
        }
        item.screen = item.toScreen.Apply(item.local);
        item.effect = group ? group->Apply(parent.effect) : parent.effect;
        // Opacity multiplies: 0.5 under 0.5 gives 0.25, or 0.5 when the group ignores its parents.
        item.alpha = Live(group) ? (group->IgnoreParentGroups ? 1 : parent.alpha) * group->Alpha
                                 : parent.alpha;
        // parent.shown is part of this, so a hidden item has no shown item below it; CollectTakers
        // relies on that to skip whole subtrees. A zero or negative scale on either axis hides as
        // well.
        item.shown = parent.shown && active && item.effect.shown && item.alpha > 0 &&
                     item.toScreen.x > 0 && item.toScreen.y > 0;
    }
    // An enabled group counts as something to hit by itself; otherwise one enabled image, text or
    // button is enough, and the scan stops at the first.
    bool taker = Live(group);
    for (std::uint32_t t = parts.takers; !taker && t < m_parts[index + 1].takers; ++t) {
        taker = Live(m_takers[t]);
    }
    item.takesPointer = item.shown && item.effect.blocksRaycasts && taker;
    if (item.text) {
        item.measured = TextMetrics::Measure(*item.text, item.screen, item.toScreen.y);
        NoteFit(item);
    }
}

void InterfaceLayout::NoteFit(const Item& item) {
    const std::pair<int, int> screen{Screen::Width(), Screen::Height()};
    const auto said = m_misfits.find(item.object);
    // Forgetting a text that fits, is hidden or is disabled means it is reported again if it later
    // fails to fit on the same screen.
    if (item.measured.fits || !item.shown || !Live(item.text)) {
        if (said != m_misfits.end()) {
            m_misfits.erase(said);
        }
        return;
    }
    // Said once for each screen size, not on every frame of an animation or every rebuild.
    if (said == m_misfits.end() || said->second != screen) {
        m_misfits[item.object] = screen;
        Log::Error(fmt::format("layout: the text of {} does not fit its rectangle on {}x{}",
                               item.object->PathFromRoot(), screen.first, screen.second));
    }
}

bool InterfaceLayout::Order() {
    m_reordered.clear();
    for (const RootCanvas& root : m_all) {
        if (root.canvas->IsActiveAndEnabled() && root.scene->state == SceneData::State::Loaded) {
            m_reordered.push_back(root);
        }
    }
    std::stable_sort(m_reordered.begin(), m_reordered.end(),
                     [](const RootCanvas& a, const RootCanvas& b) {
                         return a.canvas->SortingOrder < b.canvas->SortingOrder;
                     });
    // Within one build a canvas keeps its items, so the stacking is the order of the canvases.
    const bool changed =
        !std::equal(m_reordered.begin(), m_reordered.end(), m_ordered.begin(), m_ordered.end(),
                    [](const RootCanvas& a, const RootCanvas& b) { return a.canvas == b.canvas; });
    // Swapped even when the stacking is the same: after a rebuild the same canvases may own other
    // item ranges, and CollectTakers reads them from here. The old vector is reused next time.
    m_ordered.swap(m_reordered);
    return changed;
}

void InterfaceLayout::CollectTakers() {
    m_hitBoxes.clear();
    m_hitObjects.clear();
    m_hitOf.assign(m_items.size(), NOT_HIT);
    m_coveringOrder.reset();
    for (const RootCanvas& root : m_ordered) {
        for (std::uint32_t i = root.begin; i < root.end; ++i) {
            const Item& item = m_items[i];
            if (!item.shown) {
                // The loop's ++i still follows: a hidden item 3 with end 7 sets i to 6, and 7
                // comes next.
                i = item.end - 1; // nothing below a hidden item shows
                continue;
            }
            if (item.takesPointer) {
                m_hitOf[i] = static_cast<std::uint32_t>(m_hitBoxes.size());
                m_hitBoxes.emplace_back(item.screen);
                m_hitObjects.push_back(item.object);
                if (item.parent < 0) {
                    // Canvases come in rising order, so the last one to write here has the
                    // highest.
                    m_coveringOrder = root.canvas->SortingOrder;
                }
            }
        }
    }
}

// ---- Reading --------------------------------------------------------------------------------

const std::vector<InterfaceLayout::Item>& InterfaceLayout::Items() {
    Update();
    return m_items;
}

const std::vector<InterfaceLayout::RootCanvas>& InterfaceLayout::Canvases() {
    Update();
    return m_ordered;
}

const InterfaceLayout::Item* InterfaceLayout::Find(const GameObject& object) {
    Update();
    const auto found = m_index.find(object.GetTransform());
    // The pointer leads into m_items, so it holds only until an update rebuilds the list.
    return found == m_index.end() ? nullptr : &m_items[found->second];
}

Rect InterfaceLayout::ScreenRect(const GameObject& object) {
    const Item* item = Find(object);
    return item ? item->screen : Rect{};
}

GameObject* InterfaceLayout::HitAt(Vector2 position) {
    // From the back, because the list is bottom first. Left and bottom edges count, right and top
    // do not, so at x 100 boxes spanning 0 to 100 and 100 to 200 give only the second, and an
    // empty box is never hit.
    for (std::size_t i = m_hitBoxes.size(); i-- > 0;) {
        const HitBox& box = m_hitBoxes[i];
        if (position.x >= box.left && position.x < box.right && position.y >= box.bottom &&
            position.y < box.top) {
            return m_hitObjects[i];
        }
    }
    return nullptr;
}

std::optional<int> InterfaceLayout::CoveringOrder() {
    Update();
    return m_coveringOrder;
}

} // namespace engine
