/*
 * Finds a text's font size and line breaks by trial: `Measure` picks the area and a range of pixel
 * sizes, then has `WrapAt` lay the letters out at one size after another until the range closes.
 * Widths and heights come from the font measure at the back of the installed list, or from a
 * default one while that list is empty. The list and its revision counter are shared by all
 * callers, so a kept result holds only while the revision stays the same.
 */
#include "engine/TextMetrics.hpp"

#include "engine/Button.hpp"
#include "engine/FontMeasure.hpp"
#include "engine/GameObject.hpp"
#include "engine/Text.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

std::uint64_t g_measureRevision = 0;

std::vector<const FontMeasure*>& Installed() {
    static std::vector<const FontMeasure*> installed;
    return installed;
}

const FontMeasure& CurrentMeasure() {
    static const FontMeasure estimate;
    return Installed().empty() ? estimate : *Installed().back();
}

// Empty parts are kept, so a blank line between two line breaks still counts towards the height.
// The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// `letters` at `fontPx`, words put on a line while they fit the area's width.
TextMetrics::Measured WrapAt(std::string_view letters, int fontPx, TextMetrics::Measured measured) {
    const FontMeasure& measure = CurrentMeasure();
    const auto px = static_cast<float>(fontPx);
    const bool bold = measured.bold;
    float widest = 0;
    measured.lines.clear();
    for (std::string_view paragraph : Split(letters, '\n')) {
        std::string line;
        for (std::string_view word : Split(paragraph, ' ')) {
            std::string longer = line.empty() ? std::string(word) : line + ' ' + std::string(word);
            // An empty line takes its word whatever the width, so a word that is too wide spills
            // out instead of leaving a blank line before it.
            if (!line.empty() && measure.LineWidth(longer, px, bold) > measured.area.width) {
                widest = std::max(widest, measure.LineWidth(line, px, bold));
                measured.lines.push_back(std::move(line));
                longer = std::string(word);
            }
            line = std::move(longer);
        }
        widest = std::max(widest, measure.LineWidth(line, px, bold));
        measured.lines.push_back(std::move(line));
    }
    measured.fontPx = px;
    // A word alone on its line is the only way a line can be wider than the area.
    measured.size = {widest,
                     static_cast<float>(measured.lines.size()) * measure.LineHeight(px, bold)};
    measured.fits =
        measured.size.x <= measured.area.width && measured.size.y <= measured.area.height;
    return measured;
}

bool IsLabel(const Text& text) {
    const Transform* parent = text.GetTransform()->GetParent();
    return text.GetGameObject()->GetComponent<Button>() ||
           (parent && parent->GetGameObject()->GetComponent<Button>());
}

// Padding that would leave less than half of an axis is left out on that axis.
Rect Padded(Rect area, float padding) {
    // At a padding of 24 a width of 100 becomes 52, while one of 96 stays as it is.
    if (area.width > 4 * padding) {
        area.x += padding;
        area.width -= 2 * padding;
    }
    if (area.height > 4 * padding) {
        area.y += padding;
        area.height -= 2 * padding;
    }
    return area;
}

} // namespace

void TextMetrics::InstallFontMeasure(const FontMeasure& measure) {
    Installed().push_back(&measure);
    ++g_measureRevision;
}

void TextMetrics::UninstallFontMeasure(const FontMeasure& measure) {
    std::erase(Installed(), &measure);
    ++g_measureRevision;
}

std::uint64_t TextMetrics::MeasureRevision() {
    return g_measureRevision;
}

TextMetrics::Measured TextMetrics::Measure(const Text& text, const Rect& area, float unitPx) {
    Measured measured;
    measured.bold = IsLabel(text);
    measured.area = measured.bold ? Padded(area, LABEL_PADDING * unitPx) : area;
    const std::string& letters = text.GetText();
    const float asked = (text.FontSize > 0 ? text.FontSize
                         : measured.bold   ? LABEL_SIZE
                                           : TEXT_SIZE) *
                        unitPx;
    // With 48 units asked at 0.5 pixels each, asked is 24 and this is 10; at 0.25 it would be 5,
    // so the floor of 8 applies.
    const int smallest = std::max(
        SMALLEST_FONT_PX, static_cast<int>(std::lround(std::min(asked, MIN_SIZE * unitPx))));
    // An area 40 high caps 48 asked pixels at 32. The outer max keeps the range from turning round
    // in a very low area, where both ends become equal and only one size is tried.
    const int largest = std::max(smallest, std::min(static_cast<int>(std::lround(asked)),
                                                    static_cast<int>(measured.area.height * 0.8f)));
    if (letters.empty()) {
        measured.fontPx = static_cast<float>(largest);
        return measured;
    }
    // The largest size that fits, searched between the two: a larger font never needs fewer
    // lines or a narrower width.
    Measured best = WrapAt(letters, largest, measured);
    if (best.fits || largest == smallest) {
        return best;
    }
    // When even this size does not fit, the loop is skipped and this result is returned with
    // `fits` false.
    best = WrapAt(letters, smallest, measured);
    int low = smallest; // fits
    int high = largest; // does not
    // `best` is the layout at `low` throughout. From 20 and 48 the first try is 34, then 41 if
    // that fits or 27 if not, until the two are neighbours.
    while (best.fits && high - low > 1) {
        const int middle = (low + high) / 2;
        Measured tried = WrapAt(letters, middle, measured);
        if (tried.fits) {
            low = middle;
            best = std::move(tried);
        } else {
            high = middle;
        }
    }
    return best;
}

} // namespace engine
