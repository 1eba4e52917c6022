// The power-ups menu: the boosters on sale, each with its price in gems and how many of it the
// player holds, and the player's gems. "Comprar" spends the price through the currency manager
// and adds one booster to the player's stock in the store ("Booster.Bomb"); with too few gems the
// menu says so ("Gemas insuficientes!") and nothing is spent.
//
// Main thread only. Not supported: buying several at once, boosters used in a level.
#pragma once

#include "engine/Button.hpp"
#include "engine/Object.hpp"
#include "engine/Text.hpp"
#include "platform/kit/BoosterType.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LocalizedText.hpp"

#include <array>
#include <string>

namespace kit {

class PowerUpsMenu : public KitMenu {
public:
    struct Offer {
        BoosterType type;
        const char* name; // as the player reads it
        int price;        // in gems
    };
    static constexpr std::array<Offer, 2> OFFERS{{
        {BoosterType::Bomb, "Bomba", 5},
        {BoosterType::ColorBomb, "Bomba colorida", 15},
    }};

    // The store's key of the player's stock of a booster: "Booster." and the kind's name.
    static std::string StockKey(BoosterType type);
    static int Stock(BoosterType type);

    // What the menu shows of one offer, in the order of OFFERS.
    struct Row {
        engine::Ref<engine::Text> stock;
        engine::Ref<engine::Button> buy;
    };

    engine::Ref<CurrencyManager> currencyManager;
    engine::Ref<engine::Text> gemsText;
    std::array<Row, OFFERS.size()> rows;
    // Shown when a purchase is refused, until the menu opens again.
    engine::Ref<LocalizedText> refusal;

    // True when bought; false, with the refusal shown, when the gems are too few (or there is no
    // currency manager, or the kind is not on sale).
    bool Buy(BoosterType type);
    // The "Comprar" button of that kind, or null.
    engine::Button* BuyButton(BoosterType type) const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Refresh();
};

} // namespace kit
