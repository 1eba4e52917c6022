// What one draw paints, bottom first, from one walk of the loaded scenes (the persistent one
// last) and the interface layout: the world's sprites and texts (`engine::SpriteRenderer`,
// `engine::TextMesh`) by sorting order, equals in scene and hierarchy order, under everything;
// then the layout's root canvases in its order, each visible object's image or button panel and
// then its text; the video players' pictures lie over the canvases of their own scene and the
// earlier ones, under those of later scenes (dialogs), whatever their sorting orders. The world
// shows through the camera that `engine::Camera::Showing` names, found in the same walk.
//
// Main thread only, inside a draw: the entries point into the scenes and the layout as they were
// when it was made. Not supported: the persistent scene's world objects and cameras (left out),
// world objects between canvases.
#pragma once

#include "engine/InterfaceLayout.hpp"
#include "engine/Text.hpp"
#include "render/Palette.hpp"

#include <variant>
#include <vector>

namespace engine {
class Camera;
class GameObject;
class Sprite;
class SpriteRenderer;
class TextMesh;
class VideoPlayer;
} // namespace engine

namespace render {

class DrawList {
public:
    // An interface rectangle in one colour, rounded unless it covers the screen.
    struct Panel {
        engine::Rect screen;
        Rgba colour;
        float alpha;
    };
    // An interface image's sprite over `screen`: its rectangle, or the part of it of the sprite's
    // shape when the image preserves the aspect.
    struct Picture {
        engine::Rect screen;
        const engine::Sprite* sprite;
        engine::Color tint;
        float alpha;
    };
    // An interface text's lines, as the layout measured them.
    struct Lettering {
        const engine::TextMetrics::Measured* measured;
        engine::TextAnchor alignment;
        float alpha;
    };
    struct WorldSprite {
        const engine::SpriteRenderer* sprite;
    };
    struct WorldText {
        const engine::TextMesh* text;
    };
    struct VideoFrame {
        const engine::VideoPlayer* player;
        const engine::Sprite* frame; // the player holds it until its time moves on
    };
    struct Entry {
        const engine::GameObject* object;
        std::variant<Panel, Picture, Lettering, WorldSprite, WorldText, VideoFrame> what;
    };

    // The scenes and the layout as they are now.
    static DrawList Collect();

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The camera the world shows through; null when none does, and then the list has no world.
    const engine::Camera* Camera() const { return m_camera; }

private:
    void AddCanvas(const std::vector<engine::InterfaceLayout::Item>& items,
                   const engine::InterfaceLayout::RootCanvas& root);
    void AddItem(const engine::InterfaceLayout::Item& item);

    std::vector<Entry> m_entries;
    const engine::Camera* m_camera = nullptr;
};

} // namespace render
