// The one place that decides how a text is drawn in its rectangle: its font size, its lines and
// where they go, so that the renderer draws, and the inspector and the layout check report,
// the same thing. Lines are measured by the installed `FontMeasure` (the renderer's font while
// one exists), else by the estimate.
//
// Sizes are in canvas units, `unitPx` screen pixels each. A text that sets no size is drawn at
// `TEXT_SIZE`, a button's label (a text on the button's object or on its direct child) at
// `LABEL_SIZE`, bold, `LABEL_PADDING` in from each side of an area more than four paddings
// long. The font starts at the size in pixels, no larger than 0.8 of the area's height, and
// shrinks to the largest whole pixel size at which every word fits the width (a word is never
// broken; lines break at spaces and line breaks) and the lines fit the height. It shrinks no
// further than `MIN_SIZE` units, or the text's own size if that is smaller, and never below
// `SMALLEST_FONT_PX`; a text that does not fit there is drawn at that size, spilling out, and
// reported as not fitting.
//
// `Measured` gives the lines' size as drawn ([w, h] px: the widest line, the lines' count times
// the line height), whether it fits, the font size in pixels, whether it is bold, the lines, and
// the area (screen pixels, after the padding) in which the lines are placed by the alignment.
//
// Main thread only. Not supported: breaking inside a word (none is hyphenated), tabs, spaces
// that vary in width to justify, right-to-left scripts.
#pragma once

#include "engine/Vector.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FontMeasure;
class Text;

class TextMetrics {
public:
    static constexpr float TEXT_SIZE = 48;
    static constexpr float LABEL_SIZE = 44;
    static constexpr float MIN_SIZE = 20;
    // A sixth of the shell's button height: a label of two lines still shows the button around it.
    static constexpr float LABEL_PADDING = 24;
    static constexpr int SMALLEST_FONT_PX = 8;

    struct Measured {
        Vector2 size;
        bool fits = true;
        float fontPx = 0;
        bool bold = false;
        std::vector<std::string> lines;
        Rect area;
    };

    // Lines are measured by the measure installed last and not yet uninstalled. Renderers
    // overlap (a window's and a screenshot's), so each uninstalls only its own; `measure` must
    // outlive its installation.
    static void InstallFontMeasure(const FontMeasure& measure);
    static void UninstallFontMeasure(const FontMeasure& measure);
    // Grows with every installation and uninstallation, so that a text measured before by
    // another measure is measured again.
    static std::uint64_t MeasureRevision();

    static Measured Measure(const Text& text, const Rect& area, float unitPx);
};

} // namespace engine
