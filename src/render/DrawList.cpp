/*
 * Flattens the scene hierarchy and the interface layout into one list that the renderer paints
 * front to back of the vector. `Collect` sends the roots of the loaded scenes through
 * `Found::Visit`, which gathers world entries, video frames and the winning camera in hierarchy
 * order. The list is then appended in stages: sorted world, lower canvases, videos, upper
 * canvases. `AddCanvas` and `AddItem` turn the layout's items into entries, so a later stage
 * covers an earlier one.
 */
#include "render/DrawList.hpp"

#include "engine/Button.hpp"
#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Scene.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/VideoPlayer.hpp"

#include <algorithm>
#include <optional>

namespace render {
namespace {

// Null counts as not shown, so a `GetComponent` result can be passed straight in.
bool Shows(const engine::Component* component) {
    return component && component->IsActiveAndEnabled();
}

// What the walk finds besides the layout's items.
struct Found {
    struct Sorted {
        int sortingOrder;
        DrawList::Entry entry;
    };
    std::vector<Sorted> world;
    std::vector<DrawList::Entry> videos;
    // Scene index of the last video found. Scenes are visited in rising index, so it ends as the
    // highest one; empty when no video shows.
    std::optional<std::size_t> topVideoScene;
    const engine::Camera* camera = nullptr;

    void Visit(const engine::GameObject& object, std::size_t scene, bool withWorld) {
        // Returning before the children are reached drops the whole subtree.
        if (!object.ActiveInHierarchy()) {
            return;
        }
        if (withWorld) {
            for (const auto* sprite : object.GetComponents<engine::SpriteRenderer>()) {
                if (sprite->IsActiveAndEnabled()) {
                    world.push_back(
                        {sprite->SortingOrder, {&object, DrawList::WorldSprite{sprite}}});
                }
            }
            for (const auto* text : object.GetComponents<engine::TextMesh>()) {
                if (text->IsActiveAndEnabled()) {
                    world.push_back({text->SortingOrder, {&object, DrawList::WorldText{text}}});
                }
            }
            // As `Camera::Showing` chooses: the highest depth, the first of equals.
            for (const auto* eye : object.GetComponents<engine::Camera>()) {
                if (eye->IsActiveAndEnabled() && (!camera || eye->Depth > camera->Depth)) {
                    camera = eye;
                }
            }
        }
        for (const auto* player : object.GetComponents<engine::VideoPlayer>()) {
            if (player->IsActiveAndEnabled() && player->TargetCameraAlpha > 0) {
                if (const auto frame = player->CurrentFrame()) {
                    // `frame` ends with this block and the entry keeps only the raw pointer, which
                    // stays good through the player's own hold on the picture.
                    videos.push_back({&object, DrawList::VideoFrame{player, frame.get()}});
                    topVideoScene = scene;
                }
            }
        }
        for (const engine::Transform* child : object.GetTransform()->GetChildren()) {
            Visit(*child->GetGameObject(), scene, withWorld);
        }
    }
};

// The largest rectangle of `shape`'s proportions inside `area`, centred in it.
engine::Rect Fitted(engine::Rect area, engine::Rect shape) {
    // An empty shape would divide by zero below, so it takes the whole area.
    if (shape.width <= 0 || shape.height <= 0) {
        return area;
    }
    // The smaller ratio makes both sides fit: a 50 x 50 shape in a 200 x 100 area has ratios 4 and
    // 2, so it becomes 100 x 100, set in by 50 at left and right.
    const float scale = std::min(area.width / shape.width, area.height / shape.height);
    const float width = shape.width * scale;
    const float height = shape.height * scale;
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

} // namespace

DrawList DrawList::Collect() {
    DrawList list;
    std::vector<engine::Scene> scenes = engine::SceneManager::GetScenes();
    // Taken before the push below, so it is the index the persistent scene gets.
    const std::size_t persistent = scenes.size();
    scenes.push_back(engine::SceneManager::GetPersistentScene());
    Found found;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        // A scene that isn't loaded still uses up its index, which keeps `i` in step with the
        // canvases' `sceneIndex`.
        if (scenes[i].IsLoaded()) {
            for (const engine::GameObject* root : scenes[i].GetRootGameObjects()) {
                found.Visit(*root, i, i != persistent);
            }
        }
    }
    // The camera was chosen by depth alone, so one without a positive size drops the world; no
    // lower camera steps in.
    if (found.camera && found.camera->OrthographicSize > 0) {
        list.m_camera = found.camera;
        // Stable, so orders 2, 0, 2 become 0, first 2, second 2. The world must go in before
        // anything else: `Renderer::Paint` ends it at the first entry of another kind.
        std::stable_sort(found.world.begin(), found.world.end(),
                         [](const Found::Sorted& a, const Found::Sorted& b) {
                             return a.sortingOrder < b.sortingOrder;
                         });
        for (Found::Sorted& sorted : found.world) {
            list.m_entries.push_back(std::move(sorted.entry));
        }
    }

    engine::InterfaceLayout& layout = engine::InterfaceLayout::Current();
    const auto& items = layout.Items();
    std::vector<engine::InterfaceLayout::RootCanvas> canvases = layout.Canvases();
    // Splits a local copy, keeping the layout's order in each half. With the top video in scene 1,
    // canvases of scenes 0, 2, 1, 0 become 0, 1, 0 and then 2. Without a video, all fall in the
    // second half.
    const auto overVideos = std::stable_partition(
        canvases.begin(), canvases.end(),
        [&found](const engine::InterfaceLayout::RootCanvas& root) {
            return found.topVideoScene && root.sceneIndex <= *found.topVideoScene;
        });
    for (auto root = canvases.begin(); root != overVideos; ++root) {
        list.AddCanvas(items, *root);
    }
    std::move(found.videos.begin(), found.videos.end(), std::back_inserter(list.m_entries));
    for (auto root = overVideos; root != canvases.end(); ++root) {
        list.AddCanvas(items, *root);
    }
    return list;
}

// A root canvas's objects in drawing order; nothing below a hidden object.
void DrawList::AddCanvas(const std::vector<engine::InterfaceLayout::Item>& items,
                         const engine::InterfaceLayout::RootCanvas& root) {
    for (std::uint32_t i = root.begin; i < root.end; ++i) {
        if (!items[i].shown) {
            // `end` is exclusive and the loop still adds one: a hidden item at 4 with end 7 sets
            // `i` to 6, and the walk resumes at 7.
            i = items[i].end - 1;
            continue;
        }
        AddItem(items[i]);
    }
}

// An object's image (its sprite, or a panel without one) or a button's panel, then its text.
void DrawList::AddItem(const engine::InterfaceLayout::Item& item) {
    const engine::GameObject& object = *item.object;
    const auto* image = object.GetComponent<engine::Image>();
    const bool button = Shows(object.GetComponent<engine::Button>());
    if (Shows(image)) {
        const engine::Sprite* sprite = image->sprite.get();
        const engine::Texture* texture = sprite ? sprite->GetTexture().get() : nullptr;
        // A sprite whose texture is missing, in another format or without pixels falls through to
        // a plain panel.
        if (texture && texture->Format() == engine::TextureFormat::RGBA32 &&
            !texture->Pixels.empty()) {
            m_entries.push_back(
                {&object, Picture{image->preserveAspect ? Fitted(item.screen, sprite->GetRect())
                                                        : item.screen,
                                  sprite, image->Color, item.alpha}});
        } else {
            // A plain image left white takes the palette's colour; a coloured one keeps its own.
            const Rgba colour = image->Color != engine::Color{} ? ToRgba(image->Color)
                                : button                        ? BUTTON
                                                                : PANEL;
            // The image's own alpha stays in `colour` and the item's goes beside it; `FillRounded`
            // multiplies them, so 0.5 and 0.5 give 128 and then an opacity of 64.
            m_entries.push_back({&object, Panel{item.screen, colour, item.alpha}});
        }
    } else if (button) {
        m_entries.push_back({&object, Panel{item.screen, BUTTON, item.alpha}});
    }
    if (Shows(item.text)) {
        // Points at the layout's own item, so `item` must be a reference into the layout and not a
        // copy.
        m_entries.push_back({&object, Lettering{&item.measured, item.text->Alignment, item.alpha}});
    }
}

} // namespace render
