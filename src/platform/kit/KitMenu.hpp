// One of the kit's menus over the map: shown by `Open`, hidden by `Close` (its "Fechar" button).
// Closing hands the map back: it switches the menu reference's movement flag on.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "platform/kit/MenuReference.hpp"

namespace kit {

class KitMenu : public engine::Component {
public:
    static constexpr const char* CLOSE_LABEL = "Fechar";

    engine::Ref<MenuReference> menuReference;

    void Open();
    void Close();
};

} // namespace kit
