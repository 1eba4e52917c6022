/*
 * Decides whether a kept picture is out of date by comparing the present state with a snapshot.
 * Drawn takes the snapshot: the revision numbers from Now, plus one Look per watched component.
 * Needed compares against it, numbers first and Looks second, and changes nothing in it, so it
 * goes on answering true until Drawn is called again.
 */
#include "engine/Redraw.hpp"

#include "engine/Camera.hpp"
#include "engine/Runtime.hpp"
#include "engine/Screen.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Texture.hpp"
#include "engine/Transform.hpp"
#include "engine/VideoPlayer.hpp"

#include <optional>

namespace engine {

bool Redraw::Needed() {
    // The revisions must be compared before the loop: it follows raw component pointers, which
    // were listed at the structure version that has just been found equal.
    if (!m_drawn || Now() != m_revisions) {
        return true;
    }
    for (const Watched& watched : m_watched) {
        // Captures into the scratch Look, so the remembered one stays as it was drawn.
        Capture(watched, m_scratch);
        if (!(m_scratch == watched.seen)) {
            return true;
        }
    }
    return false;
}

void Redraw::Drawn() {
    const Revisions now = Now();
    // The remembered revisions start at zero, so a structure version of 0 would pass for unchanged
    // on the first call; testing m_drawn gets the list built regardless.
    if (!m_drawn || now.structure != m_revisions.structure) {
        Watch();
    }
    for (Watched& watched : m_watched) {
        Capture(watched, watched.seen);
    }
    m_revisions = now;
    m_drawn = true;
}

Redraw::Revisions Redraw::Now() {
    InterfaceLayout& layout = m_runtime.GetInterfaceLayout();
    // The layout is brought up to date before its revision is read, so that changes still waiting
    // in it are counted.
    layout.Update();
    return {m_runtime.m_structureVersion, layout.Revision(), Screen::Revision(),
            Texture::LatestRevision(), m_runtime.m_tweenFrames};
}

void Redraw::Watch() {
    m_watched.clear();
    for (const Component* component : m_runtime.m_components) {
        std::optional<Kind> kind;
        if (dynamic_cast<const Image*>(component)) {
            kind = Kind::Image;
        } else if (dynamic_cast<const Text*>(component)) {
            kind = Kind::Text;
        } else if (dynamic_cast<const SpriteRenderer*>(component)) {
            kind = Kind::SpriteRenderer;
        } else if (dynamic_cast<const TextMesh*>(component)) {
            kind = Kind::TextMesh;
        } else if (dynamic_cast<const Camera*>(component)) {
            kind = Kind::Camera;
        } else if (dynamic_cast<const VideoPlayer*>(component)) {
            kind = Kind::VideoPlayer;
        }
        // A component of no listed kind is left out. The empty Look stored here is filled by the
        // loop in Drawn that follows.
        if (kind) {
            m_watched.push_back({component, *kind, {}});
        }
    }
}

void Redraw::Capture(const Watched& watched, Look& look) {
    const Component& component = *watched.component;
    // Whatever another kind left in the fields this kind does not fill goes; the text keeps its
    // capacity.
    look.live = component.IsActiveAndEnabled();
    look.asset.reset();
    look.color = look.outline = Color{};
    look.position = look.scale = Vector3{};
    look.size = look.width = 0;
    look.order = look.frame = 0;
    look.text.clear();
    const auto inWorld = [&] {
        const Transform& transform = *component.GetTransform();
        look.position = transform.Position();
        look.scale = transform.LossyScale();
    };
    switch (watched.kind) {
    case Kind::Image: {
        const auto& image = static_cast<const Image&>(component);
        // Looks compare assets by pointer, and holding a shared reference keeps the drawn asset's
        // address from being reused by a new one.
        look.asset = image.sprite;
        look.color = image.Color;
        break;
    }
    case Kind::Text:
        look.order = static_cast<long>(static_cast<const Text&>(component).Alignment);
        break;
    case Kind::SpriteRenderer: {
        const auto& sprite = static_cast<const SpriteRenderer&>(component);
        look.asset = sprite.sprite;
        look.color = sprite.Color;
        look.order = sprite.SortingOrder;
        inWorld();
        break;
    }
    case Kind::TextMesh: {
        const auto& text = static_cast<const TextMesh&>(component);
        look.text = text.text;
        look.size = text.CharacterSize;
        look.color = text.Color;
        look.width = text.OutlineWidth;
        look.outline = text.OutlineColor;
        look.order = text.SortingOrder;
        inWorld();
        break;
    }
    case Kind::Camera: {
        const auto& camera = static_cast<const Camera&>(component);
        look.size = camera.OrthographicSize;
        look.width = camera.Depth;
        inWorld();
        break;
    }
    case Kind::VideoPlayer: {
        const auto& player = static_cast<const VideoPlayer&>(component);
        look.asset = player.Clip;
        // A playing clip counts as changed once its frame number differs from the one drawn, not
        // on every check.
        look.frame = player.GetFrame();
        look.size = player.TargetCameraAlpha;
        look.order = static_cast<long>(player.AspectRatio);
        break;
    }
    }
}

} // namespace engine
