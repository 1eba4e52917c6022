#include "engine/TextMetrics.hpp"

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

TextMetrics::LineWidth& CustomWidth() {
    static TextMetrics::LineWidth width;
    return width;
}

float WidthOf(std::string_view line, float fontPx) {
    if (const auto& custom = CustomWidth()) {
        return custom(line, fontPx);
    }
    // Letters, not bytes: a UTF-8 continuation byte adds nothing.
    const auto letters = std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<float>(letters) * fontPx * TextMetrics::ADVANCE;
}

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

float WidestWord(std::string_view text, float fontPx) {
    float widest = 0;
    for (std::string_view paragraph : Split(text, '\n')) {
        for (std::string_view word : Split(paragraph, ' ')) {
            widest = std::max(widest, WidthOf(word, fontPx));
        }
    }
    return widest;
}

// The widest line and the number of lines, words put on a line while they fit its width.
std::pair<float, int> Wrap(std::string_view text, float fontPx, float width) {
    float widest = 0;
    int lines = 0;
    for (std::string_view paragraph : Split(text, '\n')) {
        std::string line;
        for (std::string_view word : Split(paragraph, ' ')) {
            std::string longer = line.empty() ? std::string(word) : line + ' ' + std::string(word);
            if (!line.empty() && WidthOf(longer, fontPx) > width) {
                widest = std::max(widest, WidthOf(line, fontPx));
                ++lines;
                longer = std::string(word);
            }
            line = std::move(longer);
        }
        widest = std::max(widest, WidthOf(line, fontPx));
        ++lines;
    }
    return {widest, lines};
}

bool IsLabel(const Text& text) {
    const Transform* parent = text.GetTransform()->GetParent();
    return text.GetGameObject()->GetComponent<Button>() ||
           (parent && parent->GetGameObject()->GetComponent<Button>());
}

// The font size in pixels a text starts from, before it is made smaller to fit.
int FontPixels(const Text& text, const Rect& area) {
    const float dp = text.FontSize > 0 ? text.FontSize
                     : IsLabel(text)   ? TextMetrics::LABEL_DP
                                       : TextMetrics::TEXT_DP;
    const int size = static_cast<int>(std::lround(dp * Screen::Dpi() / 160));
    return std::max(TextMetrics::SMALLEST_FONT_PX,
                    std::min(size, static_cast<int>(area.height * 0.8f)));
}

} // namespace

void TextMetrics::SetLineWidth(LineWidth width) {
    CustomWidth() = std::move(width);
}

TextMetrics::Measured TextMetrics::Measure(const Text& text, const Rect& area) {
    const std::string& letters = text.GetText();
    if (letters.empty()) {
        return {};
    }
    int size = FontPixels(text, area);
    for (;;) {
        const auto px = static_cast<float>(size);
        // Rather smaller letters than a word broken in two.
        if (size > SMALLEST_FONT_PX && WidestWord(letters, px) > area.width) {
            size = std::max(SMALLEST_FONT_PX, size * 5 / 6);
            continue;
        }
        const auto [width, lines] = Wrap(letters, px, area.width);
        const Vector2 drawn{width, static_cast<float>(lines) * std::round(px * LINE_HEIGHT)};
        if ((drawn.y <= area.height && drawn.x <= area.width) || size <= SMALLEST_FONT_PX) {
            return {drawn, drawn.x <= area.width && drawn.y <= area.height};
        }
        size = std::max(SMALLEST_FONT_PX, size * 5 / 6);
    }
}

} // namespace engine
