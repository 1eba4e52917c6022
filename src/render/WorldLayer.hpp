// Keeps the picture of the world (the background and the world's entries of a draw list, all
// under the interfaces) while it stays as it was, so that a draw over an unchanged world copies
// one opaque layer instead of painting hundreds of sprites again: the level map under a moving
// interface, or a window that draws again for a tween. What the world shows is compared as what
// the world painter reads: the camera's position and size, each entry's component, sprite,
// texture revision, colours, text and world position and scale, in order. The layer is made only
// when a second draw in a row finds the world as the first left it, so that pictures drawn once
// (screenshots of changing screens) cost no second screen of memory.
//
// Main thread only, inside `Renderer::Draw`, on one renderer (a new renderer or picture size
// starts afresh). Not supported: a world painted over any interface entry (the world is always
// first in the list), pixels of a texture changed without a new revision.
#pragma once

#include "engine/Image.hpp"
#include "engine/Vector.hpp"
#include "render/DrawList.hpp"

#include <SDL.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render {

class WorldLayer {
public:
    WorldLayer() = default;
    ~WorldLayer();
    WorldLayer(const WorldLayer&) = delete;
    WorldLayer& operator=(const WorldLayer&) = delete;

    // The background and the world of `list`'s first `worldEntries` entries onto the whole
    // `width` x `height` picture of `renderer`: copied from the layer while the world is as it
    // was kept, otherwise painted by `paint` (into the layer first when it is to be kept).
    void Draw(SDL_Renderer* renderer, int width, int height, const DrawList& list,
              std::size_t worldEntries, const std::function<void()>& paint);

    // Lets go of the layer, before its renderer goes.
    void Clear();

private:
    // What one world entry draws from, or the camera and picture (with no component).
    struct Seen {
        const void* component = nullptr;
        const void* sprite = nullptr;
        std::uint64_t revision = 0;
        engine::Rect area;
        engine::Vector2 pivot;
        engine::Vector3 position, scale;
        engine::Color colour, outline;
        float size = 0, width = 0;
        std::string text;
        friend bool operator==(const Seen&, const Seen&) = default;
    };

    void Look(int width, int height, const DrawList& list, std::size_t worldEntries);

    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_layer = nullptr;
    std::vector<Seen> m_drawn; // what the last draw's world showed
    std::vector<Seen> m_now;
};

} // namespace render
