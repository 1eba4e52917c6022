// How wide a line of text and how tall a line comes out at a font size in pixels. This class
// itself is the estimate used headless: each letter (a UTF-8 sequence, not a byte) 0.55 of the
// size wide, bold or not, and lines 1.2 of the size apart, rounded to whole pixels. A font
// library overrides both to measure with the font that draws, and installs itself on
// `TextMetrics`.
//
// Main thread only. Not supported by the estimate: kerning, letters of different widths.
#pragma once

#include <string_view>

namespace engine {

class FontMeasure {
public:
    static constexpr float ADVANCE = 0.55f;
    static constexpr float LINE_HEIGHT = 1.2f;

    virtual ~FontMeasure() = default;

    virtual float LineWidth(std::string_view line, float fontPx, bool bold) const;
    // From one line's top to the next one's.
    virtual float LineHeight(float fontPx, bool bold) const;
};

} // namespace engine
