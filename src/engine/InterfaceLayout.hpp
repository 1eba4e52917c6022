// Where every interface object is on the screen, and what covers what: the one layout that the
// event system hit-tests, the renderer draws, and the shell's taps, layout check and scene
// inspector read, so that they agree by construction.
//
// The root canvases of the loaded scenes (and the persistent one) are stacked by sorting order,
// equal orders in scene and hierarchy order with the objects kept across loads last; within a
// canvas, later siblings and children are drawn over earlier ones. A root canvas covers the
// screen, in units of its scaler (`CanvasScaler.hpp`); each rect transform is placed in its
// parent's rectangle by anchors, size and pivot (`RectTransform::PlaceIn`), then its scale and
// the scales above it apply about each one's pivot, to it and everything below it. Canvas groups
// combine down the tree (`CanvasGroup.hpp`). An object takes the pointer when it is active, no
// enclosing group hides it (alpha 0) or lets the pointer through, and it holds an enabled image,
// text or button, or an enabled canvas group that blocks raycasts. Each text is measured as it
// is drawn (`TextMetrics.hpp`); one that does not fit is one warning line naming the object and
// the screen's size, when it stops fitting.
//
// The layout is brought up to date when it is read, and recomputes only what changed since: the
// objects whose tracked fields were assigned (`Tracked.hpp`), were activated or deactivated or
// had a component enabled or disabled, and everything below them; all of it when the screen, the
// hierarchy or the font measure changed. A read with nothing changed costs a few comparisons.
//
// Main thread only; one per runtime. Screen rectangles are in pixels from the bottom left.
// Not supported: rotation, masks, world-space canvases, nested canvases' own sorting.
#pragma once

#include "engine/CanvasGroup.hpp"
#include "engine/TextMetrics.hpp"
#include "engine/Vector.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

class Canvas;
class Component;
class GameObject;
class RectTransform;
class Runtime;
class Text;
class Transform;
struct SceneData;

class InterfaceLayout {
public:
    explicit InterfaceLayout(Runtime& runtime) : m_runtime(runtime) {}
    InterfaceLayout(const InterfaceLayout&) = delete;
    InterfaceLayout& operator=(const InterfaceLayout&) = delete;

    // The running runtime's.
    static InterfaceLayout& Current();

    // Canvas units to screen pixels: a scale per axis and an offset.
    struct Mapping {
        float x = 1, y = 1, dx = 0, dy = 0;

        Rect Apply(const Rect& rect) const {
            return {rect.x * x + dx, rect.y * y + dy, rect.width * x, rect.height * y};
        }
        // Followed by `scale` about `pivot`, a point in the rectangle's own units.
        Mapping About(Vector2 pivot, const Vector3& scale) const {
            return {x * scale.x, y * scale.y, x * pivot.x * (1 - scale.x) + dx,
                    y * pivot.y * (1 - scale.y) + dy};
        }
    };

    struct Item {
        GameObject* object;
        const RectTransform* rect; // null for a plain transform
        const Text* text;          // its text component, if any
        std::int32_t parent;       // index of the enclosing item; -1 for a root canvas
        std::uint32_t end;         // one past the last item below it
        Rect local;                // in its canvas's units, before any scale
        Mapping toScreen;          // its own scale and the ones above it applied
        Rect screen;               // where it is drawn
        CanvasGroup::Effect effect;
        float alpha = 1;    // the groups' opacity multiplied down the tree
        bool shown = false; // active, not hidden by a group, not scaled away
        bool takesPointer = false;
        TextMetrics::Measured measured; // for a text, as drawn in `screen`
    };
    struct RootCanvas {
        const Canvas* canvas;
        const SceneData* scene;
        std::size_t sceneIndex; // in the scene list; the persistent scene is last
        std::uint32_t begin;    // its items, the canvas first
        std::uint32_t end;
    };

    // Brings the layout up to date; every read below but `HitAt` does it first.
    void Update();

    // Every item, each root canvas's items together, in the order of `Canvases()`.
    const std::vector<Item>& Items();
    // The root canvases that are active, enabled and in a loaded scene, bottom first.
    const std::vector<RootCanvas>& Canvases();
    // The item of an interface object under a root canvas; null when it is none.
    const Item* Find(const GameObject& object);
    // Where an interface object is drawn; an empty rectangle for anything else.
    Rect ScreenRect(const GameObject& object);
    // The topmost object that takes the pointer at `position` in the layout as last brought up
    // to date (the event system takes one layout a frame); null when none.
    GameObject* HitAt(Vector2 position);
    // The highest sorting order of a root canvas that takes the pointer all over the screen (a
    // dialog whose canvas group stops what lies beneath); empty when there is none.
    std::optional<int> CoveringOrder();

    // How many items the last update recomputed; 0 when nothing had changed.
    std::size_t LastRecomputed() const { return m_lastRecomputed; }
    // Grows with every update that recomputed anything or changed the stacking, so that what
    // was drawn from the layout can tell it is stale; read it after an update.
    std::uint64_t Revision() const { return m_revision; }

    // Called through `NoteLayoutChange` and by the engine for activity and enabling.
    void Touch(const Transform& transform);

private:
    void Rebuild();
    void AddCanvases(GameObject* object, const SceneData* scene, std::size_t sceneIndex);
    void AddTree(GameObject* object, std::int32_t parent);
    // Stacks the live canvases; returns whether that changed the stacking.
    bool Order();
    void Recompute(std::uint32_t index, float canvasScale);
    void CollectTakers();
    // Logs a text that stopped fitting.
    void NoteFit(const Item& item);

    Runtime& m_runtime;
    std::uint64_t m_builtVersion = ~std::uint64_t{0};
    std::uint64_t m_screenRevision = ~std::uint64_t{0};
    std::uint64_t m_measureRevision = ~std::uint64_t{0};
    std::vector<Item> m_items;
    std::vector<RootCanvas> m_all;       // every root canvas, in scene and hierarchy order
    std::vector<RootCanvas> m_ordered;   // the live ones, bottom first
    std::vector<RootCanvas> m_reordered; // the next stacking, compared with m_ordered
    std::vector<float> m_canvasScale;    // per entry of m_all
    // Per item, what its object holds that decides whether it takes the pointer: components come
    // and go only with a rebuild, so they are looked up once there.
    struct Parts {
        const CanvasGroup* group;
        std::uint32_t takers; // its images, texts and buttons start here in m_takers
    };
    std::vector<Parts> m_parts; // one past the items, so that an item's takers end at the next's
    std::vector<const Component*> m_takers;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_ranges; // kept for its capacity
    std::unordered_map<const Transform*, std::uint32_t> m_index;
    // Transforms above a root canvas that are not items themselves, with the canvas they hold.
    std::unordered_multimap<const Transform*, std::uint32_t> m_aboveCanvas;
    std::vector<const Transform*> m_touched;
    bool m_everything = true; // recompute it all at the next update

    // A rectangle by its corners, so that a hit test is four comparisons.
    struct HitBox {
        float left, bottom, right, top;
        explicit HitBox(const Rect& rect)
            : left(rect.x), bottom(rect.y), right(rect.x + rect.width), top(rect.y + rect.height) {}
    };
    std::vector<HitBox> m_hitBoxes; // bottom first
    std::vector<GameObject*> m_hitObjects;
    // Per item, its place in the hit list; NOT_HIT for one that is not there. A change that
    // only moves objects updates their boxes in place.
    static constexpr std::uint32_t NOT_HIT = ~std::uint32_t{0};
    std::vector<std::uint32_t> m_hitOf;
    std::optional<int> m_coveringOrder;
    std::size_t m_lastRecomputed = 0;
    std::uint64_t m_revision = 0;
    // The texts said not to fit, and on which screen size.
    std::unordered_map<const GameObject*, std::pair<int, int>> m_misfits;
};

} // namespace engine
