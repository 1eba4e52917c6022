// A sprite: a rectangle of a texture's pixels with a pivot, as an image widget shows it.
//
// Main thread only. The rectangle is in pixels from the texture's lower-left corner; the pivot
// is normalised within the rectangle, (0, 0) its lower-left corner and (0.5, 0.5) its centre.
// In the world, a sprite is its rectangle's pixels over its pixels per unit wide and high.
// Not supported: borders, packing, rectangles outside the texture (they are kept as given).
#pragma once

#include "engine/Texture.hpp"
#include "engine/Vector.hpp"

#include <memory>

namespace engine {

class Sprite {
public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot,
                                          float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    // A sprite over the whole texture with the given pivot.
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture, Vector2 pivot = {},
                                         float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);

    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    Rect GetRect() const { return m_rect; }
    Vector2 GetPivot() const { return m_pivot; }
    float GetPixelsPerUnit() const { return m_pixelsPerUnit; }

private:
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        : m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot),
          m_pixelsPerUnit(pixelsPerUnit) {}

    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    float m_pixelsPerUnit;
};

} // namespace engine
