/*
 * Claims the shared `instance` on a first come, first served basis.
 */
#include "ui/BPanelController.hpp"

void BPanelController::Start() {
    if (!instance) {
        instance = this;
    }
}
