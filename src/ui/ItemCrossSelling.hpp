// One banner of a cross-selling overlay: shows the banner's picture, downloaded by the
// remote-image loader (with a placeholder while it loads and another if it fails, kept in the
// device cache, fading in), and opens the promoted game's Android store page when tapped.
//
// Main thread only. The item's object carries its image widget and its button.
#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/Transform.hpp"
#include "ui/BannersStruct.hpp"

#include <memory>

class ItemCrossSelling : public engine::Component {
public:
    static constexpr float FADE_TIME = 1;

    std::shared_ptr<engine::Texture> loadingPlaceHolder;
    std::shared_ptr<engine::Texture> errorPlaceHolder;

    // Starts the picture's download and wires the tap to the banner's Android link.
    void Initialize(BannersStruct bannersStruct);

    // A copy of this item's object as the last child of `parent`, shown whether or not this one
    // is (a template is kept hidden): its rectangle, image widget, button (with its tap sound, a
    // `PlaySound` played at each tap) and this component with its placeholders. Other components
    // of the object are not copied.
    ItemCrossSelling* CopyUnder(engine::Transform& parent) const;

private:
    engine::Ref<engine::Image> _imageBanner;
    engine::Ref<engine::Button> _buttonBanner;
};
