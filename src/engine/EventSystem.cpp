#include "engine/EventSystem.hpp"

#include "engine/BoxCollider2D.hpp"
#include "engine/Button.hpp"
#include "engine/Camera.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/PointerEvents.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Contains(const Rect& rect, Vector2 point) {
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

// The first enabled component of `object` that implements T.
template <class T>
T* HandlerOn(const GameObject* object) {
    if (!object) {
        return nullptr;
    }
    for (Component* component : object->GetComponents<Component>()) {
        if (component->IsActiveAndEnabled()) {
            if (auto* handler = dynamic_cast<T*>(component)) {
                return handler;
            }
        }
    }
    return nullptr;
}

// The first handler of T on `object`, else on its nearest parent that has one.
template <class T>
T* HandlerFrom(const GameObject* object) {
    for (const Transform* node = object ? object->GetTransform() : nullptr; node;
         node = node->GetParent()) {
        if (T* handler = HandlerOn<T>(node->GetGameObject())) {
            return handler;
        }
    }
    return nullptr;
}

GameObject* DragObjectFrom(GameObject* object) {
    for (const Transform* node = object ? object->GetTransform() : nullptr; node;
         node = node->GetParent()) {
        GameObject* candidate = node->GetGameObject();
        if (HandlerOn<IBeginDragHandler>(candidate) || HandlerOn<IDragHandler>(candidate) ||
            HandlerOn<IEndDragHandler>(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace

EventSystem& EventSystem::Current() {
    return Runtime::Current().GetEventSystem();
}

void EventSystem::Process(const std::vector<PointerEvent>& events) {
    m_laidOut = false;
    for (const PointerEvent& event : events) {
        switch (event.kind) {
        case PointerEvent::Kind::Down:
            Press(event.position);
            break;
        case PointerEvent::Kind::Move:
            Move(event.position);
            break;
        case PointerEvent::Kind::Up:
            Release(event.position);
            break;
        }
    }
}

GameObject* EventSystem::RaycastAt(Vector2 position) {
    m_laidOut = false;
    return Hit(position);
}

std::optional<int> EventSystem::CoveringOrder() {
    LayOut();
    return m_coveringOrder;
}

// ---- Layout ---------------------------------------------------------------------------------

void EventSystem::Rebuild() {
    m_nodes.clear();
    m_takers.clear();
    m_canvases.clear();
    const SceneStack& scenes = m_runtime.m_sceneStack;
    auto addScene = [this](const std::shared_ptr<SceneData>& scene) {
        for (GameObject* root : Scene(scene).GetRootGameObjects()) {
            AddCanvases(root, scene.get());
        }
    };
    for (const auto& scene : scenes.Listed()) {
        addScene(scene);
    }
    addScene(scenes.Persistent());
    m_builtVersion = m_runtime.m_structureVersion;
}

void EventSystem::AddCanvases(GameObject* object, const SceneData* scene) {
    if (const auto* canvas = object->GetComponent<Canvas>()) {
        const auto begin = static_cast<std::uint32_t>(m_nodes.size());
        AddTree(object, -1);
        m_canvases.push_back({canvas, scene, begin, static_cast<std::uint32_t>(m_nodes.size())});
        return;
    }
    for (Transform* child : object->GetTransform()->GetChildren()) {
        AddCanvases(child->GetGameObject(), scene);
    }
}

void EventSystem::AddTree(GameObject* object, int parent) {
    const auto index = static_cast<int>(m_nodes.size());
    const auto firstTaker = static_cast<std::uint32_t>(m_takers.size());
    for (const Component* component : object->GetComponents<Component>()) {
        if (dynamic_cast<const Image*>(component) || dynamic_cast<const Text*>(component) ||
            dynamic_cast<const Button*>(component)) {
            m_takers.push_back(component);
        }
    }
    m_nodes.push_back({object, dynamic_cast<const RectTransform*>(object->GetTransform()),
                       object->GetComponent<CanvasGroup>(), parent, firstTaker,
                       static_cast<std::uint32_t>(m_takers.size()) - firstTaker});
    for (Transform* child : object->GetTransform()->GetChildren()) {
        AddTree(child->GetGameObject(), index);
    }
}

void EventSystem::LayOut() {
    if (m_builtVersion != m_runtime.m_structureVersion) {
        Rebuild();
    }
    m_order.clear();
    for (const RootCanvas& root : m_canvases) {
        if (root.canvas->IsActiveAndEnabled() && root.scene->state == SceneData::State::Loaded) {
            m_order.push_back(&root);
        }
    }
    std::stable_sort(m_order.begin(), m_order.end(), [](const RootCanvas* a, const RootCanvas* b) {
        return a->canvas->SortingOrder < b->canvas->SortingOrder;
    });
    m_placed.resize(m_nodes.size());
    m_hitRects.clear();
    m_hitObjects.clear();
    m_coveringOrder.reset();
    const Rect screen{0, 0, static_cast<float>(Screen::Width()),
                      static_cast<float>(Screen::Height())};
    for (const RootCanvas* root : m_order) {
        const CanvasGroup::Effect above =
            CanvasGroup::EffectOn(root->canvas->GetTransform()->GetParent());
        for (std::uint32_t i = root->begin; i < root->end; ++i) {
            // An inactive object's components are not enabled, nor are those below it: what is
            // inactive takes no hit without its activity being read.
            const Node& node = m_nodes[i];
            Placed& placed = m_placed[i];
            const Placed* parent = node.parent < 0 ? nullptr : &m_placed[node.parent];
            placed.rect = !parent ? screen : node.rect ? node.rect->PlaceIn(parent->rect) : Rect{};
            const CanvasGroup::Effect outer = parent ? parent->effect : above;
            placed.effect = node.group ? node.group->Apply(outer) : outer;
            if (!placed.effect.shown || !placed.effect.blocksRaycasts) {
                continue;
            }
            bool takes = node.group && node.group->IsActiveAndEnabled();
            for (std::uint32_t t = 0; !takes && t < node.takerCount; ++t) {
                takes = m_takers[node.firstTaker + t]->IsActiveAndEnabled();
            }
            if (takes) {
                m_hitRects.push_back(placed.rect);
                m_hitObjects.push_back(node.object);
                if (!parent) {
                    m_coveringOrder = root->canvas->SortingOrder;
                }
            }
        }
    }
    m_laidOut = true;
}

GameObject* EventSystem::Hit(Vector2 position) {
    if (!m_laidOut) {
        LayOut();
    }
    for (std::size_t i = m_hitRects.size(); i-- > 0;) {
        if (Contains(m_hitRects[i], position)) {
            return m_hitObjects[i];
        }
    }
    return WorldHit(position);
}

GameObject* EventSystem::WorldHit(Vector2 position) {
    const Camera* camera = Camera::Showing();
    const float height = static_cast<float>(Screen::Height());
    if (!camera || camera->OrthographicSize <= 0 || height <= 0) {
        return nullptr;
    }
    const float unitsPerPixel = 2 * camera->OrthographicSize / height;
    const Vector3 centre = camera->GetTransform()->Position();
    const Vector2 world{centre.x +
                            (position.x - static_cast<float>(Screen::Width()) / 2) * unitsPerPixel,
                        centre.y + (position.y - height / 2) * unitsPerPixel};
    // The last in scene and hierarchy order, as the one drawn over the others.
    GameObject* hit = nullptr;
    FindFirstComponent([&](Component* component) {
        const auto* collider = dynamic_cast<const BoxCollider2D*>(component);
        if (collider && collider->IsActiveAndEnabled() && collider->Contains(world)) {
            hit = collider->GetGameObject();
        }
        return false;
    });
    return hit;
}

// ---- Routing --------------------------------------------------------------------------------

void EventSystem::Press(Vector2 position) {
    if (m_held) {
        Release(m_lastPosition); // a press whose release never came
    }
    GameObject* hit = Hit(position);
    m_held = true;
    m_dragging = false;
    m_pressed = hit;
    m_pressPosition = position;
    m_lastPosition = position;
    m_clickable = dynamic_cast<Component*>(HandlerFrom<IPointerClickHandler>(hit));
    m_pressedInWorld = hit && !dynamic_cast<const RectTransform*>(hit->GetTransform());
    m_movedAway = false;
    m_dragged = DragObjectFrom(hit);
    if (auto* handler = HandlerFrom<IPointerDownHandler>(hit)) {
        handler->OnPointerDown({position, position, {}});
    }
}

void EventSystem::Move(Vector2 position) {
    const PointerEventData data{position, m_pressPosition, position - m_lastPosition};
    m_lastPosition = position;
    const Vector2 fromPress = position - m_pressPosition;
    m_movedAway = m_movedAway || std::hypot(fromPress.x, fromPress.y) >= DRAG_THRESHOLD;
    GameObject* dragged = m_dragged.Get();
    if (!m_held || !dragged) {
        return;
    }
    if (!m_dragging) {
        const Vector2 moved = position - m_pressPosition;
        if (std::hypot(moved.x, moved.y) < DRAG_THRESHOLD) {
            return;
        }
        m_dragging = true;
        if (auto* handler = HandlerOn<IBeginDragHandler>(dragged)) {
            handler->OnBeginDrag(data);
        }
    }
    if (auto* handler = HandlerOn<IDragHandler>(dragged)) {
        handler->OnDrag(data);
    }
}

void EventSystem::Release(Vector2 position) {
    if (!m_held) {
        return;
    }
    if (!(position == m_lastPosition)) {
        Move(position);
    }
    m_held = false;
    const PointerEventData data{position, m_pressPosition, {}};
    GameObject* hit = Hit(position);
    if (auto* handler = HandlerFrom<IPointerUpHandler>(m_pressed.Get())) {
        handler->OnPointerUp(data);
    }
    Component* clickable = m_clickable.Get();
    // A press in the world that moved away is the map being dragged, not a tap on it.
    const bool dragWorld = m_pressedInWorld && m_movedAway;
    if (!m_dragging && !dragWorld && clickable &&
        dynamic_cast<Component*>(HandlerFrom<IPointerClickHandler>(hit)) == clickable) {
        Clicked.Invoke(*clickable, position);
        dynamic_cast<IPointerClickHandler*>(clickable)->OnPointerClick(data);
    }
    if (m_dragging) {
        if (auto* handler = HandlerOn<IEndDragHandler>(m_dragged.Get())) {
            handler->OnEndDrag(data);
        }
    }
    m_dragging = false;
    m_pressed = nullptr;
    m_clickable = nullptr;
    m_dragged = nullptr;
}

} // namespace engine
