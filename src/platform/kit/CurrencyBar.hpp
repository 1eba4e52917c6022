// The bar over the map that shows the player's gems and lives as the currency manager holds them
// (the store's "Gems" and "Lifes"), following every change.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "platform/kit/CurrencyManager.hpp"

namespace kit {

class CurrencyBar : public engine::Component {
public:
    engine::Ref<CurrencyManager> currencyManager;
    engine::Ref<engine::Text> gemsText;
    engine::Ref<engine::Text> livesText;

protected:
    void Update() override;
};

} // namespace kit
