/*
 * Fills the result menu from the level manager each time it is enabled; without a manager the
 * pictures and texts stay as they were.
 */
#include "platform/kit/ResultMenu.hpp"

#include <fmt/format.h>

namespace kit {
namespace {

constexpr engine::Color GOLD{1, 0.84f, 0.2f, 1};
constexpr engine::Color EMPTY_STAR{0.32f, 0.38f, 0.62f, 1};

} // namespace

void ResultMenu::OnEnable() {
    if (!levelManager) {
        return;
    }
    if (outOfMoves) {
        outOfMoves->SetActive(levelManager->MovesLeft() <= 0);
    }
    if (score) {
        score->SetText(fmt::format("Pontos: {}", levelManager->Score()));
    }
    for (int i = 0; i < STAR_COUNT; ++i) {
        if (const auto& star = stars[static_cast<std::size_t>(i)]) {
            // With 2 stars, indices 0 and 1 turn gold and index 2 stays dim.
            star->Color = i < levelManager->Stars() ? GOLD : EMPTY_STAR;
        }
    }
}

} // namespace kit
