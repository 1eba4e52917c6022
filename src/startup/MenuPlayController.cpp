/*
 * Compares the label's exact text every frame: "10" leaves the power-ups uncovered, as does a
 * missing label.
 */
#include "startup/MenuPlayController.hpp"

bool MenuPlayController::BlocksPowerUps(const std::string& label) {
    return label == "1" || label == "2" || label == "3";
}

void MenuPlayController::Update() {
    if (blockPowerUp) {
        blockPowerUp->SetActive(levelText && BlocksPowerUps(levelText->GetText()));
    }
}
