/*
 * Builds shared sprites; `Whole` works out the rectangle and leaves the rest to `Create`.
 */
#include "engine/Sprite.hpp"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    // The constructor is private, which rules out `std::make_shared`.
    return std::shared_ptr<Sprite>(new Sprite(std::move(texture), rect, pivot, pixelsPerUnit));
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture, Vector2 pivot,
                                      float pixelsPerUnit) {
    Rect rect;
    // The size is read before the texture is moved on; a null texture leaves the rectangle at its
    // default.
    if (texture) {
        rect.width = static_cast<float>(texture->Width);
        rect.height = static_cast<float>(texture->Height);
    }
    return Create(std::move(texture), rect, pivot, pixelsPerUnit);
}

} // namespace engine
