#include "visuals/BGParallaxController.hpp"

#include <cmath>
#include <cstddef>

int BGParallaxController::BandIndex(int level) {
    // Single precision and 14.28 rather than 100/7: the bands that follow, some fifteen levels
    // wide, are the ones the game's backgrounds were drawn for.
    constexpr float LEVELS_PER_BAND = 14.28f;
    return static_cast<int>(std::ceil(static_cast<float>(level) / LEVELS_PER_BAND) - 1.0f);
}

void BGParallaxController::ActivateBackGround(int level) {
    const int active = BandIndex(level);
    for (std::size_t i = 0; i < Backgrounds.size(); ++i) {
        if (Backgrounds[i]) {
            Backgrounds[i]->SetActive(static_cast<int>(i) == active);
        }
    }
}
