#include "platform/kit/LevelHud.hpp"

#include <fmt/format.h>

namespace kit {

void LevelHud::Update() {
    const bool playing = levelManager && levelManager->GetGameStatus() != GameState::Map;
    if (bar && bar->ActiveSelf() != playing) {
        bar->SetActive(playing);
    }
    if (!playing) {
        return;
    }
    // Set only on change, so that an unchanged bar is not drawn again.
    const auto show = [](const engine::Ref<engine::Text>& text, std::string line) {
        if (text && text->GetText() != line) {
            text->SetText(std::move(line));
        }
    };
    show(moves, fmt::format("Jogadas: {}", levelManager->MovesLeft()));
    show(target, fmt::format("Meta: {}", levelManager->Target()));
    show(score, fmt::format("Pontos: {}", levelManager->Score()));
}

} // namespace kit
