/*
 * Turns map scrolling on at start, replacing the flag's initial false.
 */
#include "platform/kit/MenuReference.hpp"

namespace kit {

void MenuReference::Start() {
    MenuMovement = true;
}

} // namespace kit
