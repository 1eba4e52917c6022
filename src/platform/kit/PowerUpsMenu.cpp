/*
 * Sells boosters for gems: Buy checks the offer and the balance, raises the stock in the
 * persistent store, then has the currency manager take the price. The texts are not kept in step
 * by events; Refresh rereads gems and stock each frame. Rows and OFFERS are parallel arrays,
 * matched by index.
 */
#include "platform/kit/PowerUpsMenu.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace kit {
namespace {

const PowerUpsMenu::Offer* OfferOf(BoosterType type) {
    const auto offer = std::ranges::find(PowerUpsMenu::OFFERS, type, &PowerUpsMenu::Offer::type);
    return offer == PowerUpsMenu::OFFERS.end() ? nullptr : &*offer;
}

} // namespace

std::string PowerUpsMenu::StockKey(BoosterType type) {
    return fmt::format("Booster.{}", BoosterTypeName(type));
}

int PowerUpsMenu::Stock(BoosterType type) {
    // A missing key counts as none, and so does a negative value: with -3 stored, the next
    // purchase writes 1.
    return std::max(0, engine::PlayerPrefs::GetInt(StockKey(type), 0));
}

bool PowerUpsMenu::Buy(BoosterType type) {
    const Offer* offer = OfferOf(type);
    // Without a manager this is 0, which the refusal's log line then reports.
    const int held = currencyManager ? currencyManager->Gems() : 0;
    // The exact price is enough: 5 gems buy a Bomb, 4 do not.
    if (!offer || !currencyManager || held < offer->price) {
        engine::Log::Info(
            fmt::format("kit: cannot buy {}: {} gems held", BoosterTypeName(type), held));
        if (refusal) {
            refusal->SetId(LocalizedText::NOT_ENOUGH_GEMS);
            refusal->GetGameObject()->SetActive(true);
        }
        return false;
    }
    // Written before the gems are spent, so that the spending's flush keeps both or neither.
    engine::PlayerPrefs::SetInt(StockKey(type), Stock(type) + 1);
    currencyManager->SpendGems(offer->price);
    engine::Log::Info(
        fmt::format("kit: bought {} for {} gems", BoosterTypeName(type), offer->price));
    if (refusal) {
        refusal->GetGameObject()->SetActive(false);
    }
    Refresh();
    return true;
}

engine::Button* PowerUpsMenu::BuyButton(BoosterType type) const {
    for (std::size_t i = 0; i < OFFERS.size(); ++i) {
        if (OFFERS[i].type == type) {
            return rows[i].buy.Get();
        }
    }
    return nullptr;
}

void PowerUpsMenu::OnEnable() {
    // Clears a refusal left from the last time the menu was open.
    if (refusal) {
        refusal->GetGameObject()->SetActive(false);
    }
    Refresh();
}

// The gems change outside the menu too (a video's reward), so the menu follows them.
void PowerUpsMenu::Update() {
    Refresh();
}

void PowerUpsMenu::Refresh() {
    if (gemsText && currencyManager) {
        gemsText->SetText(fmt::format("Suas gemas: {}", currencyManager->Gems()));
    }
    for (std::size_t i = 0; i < OFFERS.size(); ++i) {
        if (rows[i].stock) {
            rows[i].stock->SetText(fmt::format("Você tem: {}", Stock(OFFERS[i].type)));
        }
    }
}

} // namespace kit
