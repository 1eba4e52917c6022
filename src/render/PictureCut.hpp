// Cuts a copy of a texture's rectangle down to the part that lands on the picture. SDL's
// software renderer scales a whole blended copy before clipping it, so a sprite drawn far larger
// than the screen (a hill, a zoomed frame) would cost a temporary picture of its full size.
//
// Any thread; pure arithmetic.
#pragma once

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace render {

// Shrinks `source` (texture pixels) and `target` (picture pixels) alike to the source pixels
// whose image meets the `width` x `height` picture; whole source pixels are kept, so the target
// may overhang the picture by less than one scaled pixel and the placement does not move. False
// when nothing lands on the picture.
inline bool CutToPicture(SDL_Rect& source, SDL_FRect& target, int width, int height) {
    if (source.w <= 0 || source.h <= 0 || target.w <= 0 || target.h <= 0) {
        return false;
    }
    const float perPixelX = target.w / static_cast<float>(source.w);
    const float perPixelY = target.h / static_cast<float>(source.h);
    const float left = std::max(0.0f, -target.x) / perPixelX;
    const float top = std::max(0.0f, -target.y) / perPixelY;
    const float right = std::max(0.0f, target.x + target.w - static_cast<float>(width)) / perPixelX;
    const float bottom =
        std::max(0.0f, target.y + target.h - static_cast<float>(height)) / perPixelY;
    const int cutLeft = static_cast<int>(std::floor(left));
    const int cutTop = static_cast<int>(std::floor(top));
    const int cutRight = static_cast<int>(std::floor(right));
    const int cutBottom = static_cast<int>(std::floor(bottom));
    const int w = source.w - cutLeft - cutRight;
    const int h = source.h - cutTop - cutBottom;
    if (w <= 0 || h <= 0) {
        return false;
    }
    target = {target.x + static_cast<float>(cutLeft) * perPixelX,
              target.y + static_cast<float>(cutTop) * perPixelY, static_cast<float>(w) * perPixelX,
              static_cast<float>(h) * perPixelY};
    source = {source.x + cutLeft, source.y + cutTop, w, h};
    return target.x < static_cast<float>(width) && target.y < static_cast<float>(height) &&
           target.x + target.w > 0 && target.y + target.h > 0;
}

} // namespace render
