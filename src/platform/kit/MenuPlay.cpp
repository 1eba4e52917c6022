#include "platform/kit/MenuPlay.hpp"

#include "engine/GameObject.hpp"

#include <string>

namespace kit {

void MenuPlay::Open(int level) {
    m_level = level;
    if (levelText) {
        levelText->SetText(std::to_string(level));
    }
    MenuMovement = true;
    GetGameObject()->SetActive(true);
}

void MenuPlay::Play() {
    const int level = m_level;
    Close();
    if (levelManager) {
        levelManager->PrepareLevel(level);
    }
}

void MenuPlay::Close() {
    MenuMovement = false;
    GetGameObject()->SetActive(false);
}

} // namespace kit
