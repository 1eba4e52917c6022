/*
 * Takes a snapshot of what the world shows at each draw and compares it with the previous one to
 * choose between painting and copying. A changed world is painted directly and drops the layer;
 * the first unchanged draw after that paints into a new layer and copies it, and later ones only
 * copy. The two snapshots swap places on a change, so their storage is reused.
 */
#include "render/WorldLayer.hpp"

#include "engine/Camera.hpp"
#include "engine/Overloaded.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Transform.hpp"

#include <variant>

namespace render {

WorldLayer::~WorldLayer() {
    Clear();
}

// Forgetting the snapshot as well makes the next draw paint: a new snapshot has at least the
// view's slot and never equals an empty one.
void WorldLayer::Clear() {
    if (m_layer) {
        SDL_DestroyTexture(m_layer);
    }
    m_layer = nullptr;
    m_drawn.clear();
}

void WorldLayer::Look(int width, int height, const DrawList& list, std::size_t worldEntries) {
    // Slot 0 holds the view and entry i goes to slot i + 1, so a different number of entries also
    // makes the snapshots differ.
    m_now.resize(worldEntries + 1);
    Seen& view = m_now[0];
    view = {};
    // The picture's size is part of the comparison, so a resize drops a layer of the old size.
    view.area = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (const engine::Camera* camera = list.Camera()) {
        view.component = camera;
        view.position = camera->GetTransform()->Position();
        view.size = camera->OrthographicSize;
    }
    const engine::Overloaded look{
        [](Seen& seen, const DrawList::WorldSprite& entry) {
            const engine::SpriteRenderer& drawn = *entry.sprite;
            // Kept as an address to compare, never to read through.
            seen.component = &drawn;
            seen.sprite = drawn.sprite.get();
            if (const engine::Sprite* sprite = drawn.sprite.get()) {
                // Catches new pixels under an unchanged sprite; 0 stands for no texture.
                seen.revision = sprite->GetTexture() ? sprite->GetTexture()->Revision() : 0;
                seen.area = sprite->GetRect();
                seen.pivot = sprite->GetPivot();
                seen.size = sprite->GetPixelsPerUnit();
            }
            seen.colour = drawn.Color;
            seen.position = drawn.GetTransform()->Position();
            seen.scale = drawn.GetTransform()->LossyScale();
        },
        [](Seen& seen, const DrawList::WorldText& entry) {
            const engine::TextMesh& drawn = *entry.text;
            seen.component = &drawn;
            seen.text = drawn.text;
            seen.size = drawn.CharacterSize;
            seen.width = drawn.OutlineWidth;
            seen.colour = drawn.Color;
            seen.outline = drawn.OutlineColor;
            seen.position = drawn.GetTransform()->Position();
            seen.scale = drawn.GetTransform()->LossyScale();
        },
        [](Seen&, const auto&) {},
    };
    for (std::size_t i = 0; i < worldEntries; ++i) {
        Seen& seen = m_now[i + 1];
        // The slot still holds an older draw's values, and fields this kind of entry does not set
        // must not take part in the comparison.
        seen = {};
        std::visit([&](const auto& what) { look(seen, what); }, list.Entries()[i].what);
    }
}

void WorldLayer::Draw(SDL_Renderer* renderer, int width, int height, const DrawList& list,
                      std::size_t worldEntries, const std::function<void()>& paint) {
    if (renderer != m_renderer) {
        Clear();
        m_renderer = renderer;
    }
    Look(width, height, list, worldEntries);
    // A world of nothing is a clear, which costs less than a copy.
    if (worldEntries == 0 || m_now != m_drawn) {
        // The new snapshot becomes the one to compare with; the old one is overwritten by the next
        // `Look`.
        std::swap(m_now, m_drawn);
        if (m_layer) {
            SDL_DestroyTexture(m_layer);
            m_layer = nullptr;
        }
        paint();
        return;
    }
    if (!m_layer) {
        m_layer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                    width, height);
        // Without a layer, or when it cannot be a render target, the world is painted directly,
        // and the next unchanged draw tries again.
        if (!m_layer || SDL_SetRenderTarget(renderer, m_layer) != 0) {
            if (m_layer) {
                SDL_DestroyTexture(m_layer);
                m_layer = nullptr;
            }
            paint();
            return;
        }
        paint();
        // Drawing has to return to the renderer's default target before the copy, or the layer
        // would be copied onto itself.
        SDL_SetRenderTarget(renderer, nullptr);
        // The layer replaces what is under it, with no blending to pay for.
        SDL_SetTextureBlendMode(m_layer, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopy(renderer, m_layer, nullptr, nullptr);
}

} // namespace render
