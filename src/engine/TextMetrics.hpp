// How large a text comes out when drawn in its rectangle, without a font: an estimate from the
// font size alone (each letter 0.55 of the size wide, lines 1.2 of it apart), wrapped word by
// word to the rectangle's width and made smaller until it fits, as the renderer draws texts.
// A font library can take the estimate's place by measuring lines itself (`SetLineWidth`).
//
// Main thread only. Not supported: kerning, letters of different widths (unless a line width
// is set), words broken inside, right-to-left scripts.
#pragma once

#include "engine/Vector.hpp"

#include <functional>
#include <string_view>

namespace engine {

class Text;

class TextMetrics {
public:
    // The letters' height in dp when a text sets none: a button's label, any other text.
    static constexpr float LABEL_DP = 16;
    static constexpr float TEXT_DP = 18;
    // No text is drawn smaller than this, whether it fits or not.
    static constexpr int SMALLEST_FONT_PX = 8;
    static constexpr float ADVANCE = 0.55f;
    static constexpr float LINE_HEIGHT = 1.2f;

    struct Measured {
        Vector2 size; // [w, h] in pixels, as drawn
        bool fits = true;
    };

    // The width in pixels of one line of text at a font size in pixels.
    using LineWidth = std::function<float(std::string_view line, float fontPx)>;
    // Empty goes back to the estimate.
    static void SetLineWidth(LineWidth width);

    // `text` drawn in `area` (screen pixels): a button's label, the text on a button or on its
    // child, is drawn at `LABEL_DP` when it sets no size of its own.
    static Measured Measure(const Text& text, const Rect& area);
};

} // namespace engine
