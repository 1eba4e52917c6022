/*
 * Rewrites the labels from the currency manager's counts every frame, so it needs no change
 * notice; unset references are skipped.
 */
#include "platform/kit/CurrencyBar.hpp"

#include <fmt/format.h>

namespace kit {

void CurrencyBar::Update() {
    if (!currencyManager) {
        return;
    }
    if (gemsText) {
        gemsText->SetText(fmt::format("Gemas: {}", currencyManager->Gems()));
    }
    if (livesText) {
        livesText->SetText(fmt::format("Vidas: {}", currencyManager->Lives()));
    }
}

} // namespace kit
