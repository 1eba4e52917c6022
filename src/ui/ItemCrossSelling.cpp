/*
 * Fills one banner item with its picture and link, and clones a template item for further banners.
 * A clone made by CopyUnder has the template's looks and placeholders but no banner of its own, so
 * Initialize has to be called on it afterwards. Initialize finds the image and the button on the
 * item's own object, which is why the clone needs its own copies of both.
 */
#include "ui/ItemCrossSelling.hpp"

#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "framework/audio/PlaySound.hpp"
#include "platform/images/RemoteImage.hpp"

void ItemCrossSelling::Initialize(BannersStruct bannersStruct) {
    engine::GameObject* object = GetGameObject();
    _imageBanner = object->GetComponent<engine::Image>();
    _buttonBanner = object->GetComponent<engine::Button>();

    images::RemoteImage::Load(bannersStruct.BannerLink)
        .SetLoadingPlaceholder(loadingPlaceHolder)
        .SetErrorPlaceholder(errorPlaceHolder)
        .SetCached(true)
        .SetFadeTime(FADE_TIME)
        .Into(_imageBanner.Get())
        .Start();

    // An item without a button still shows its picture. The listener is added to those already
    // there, such as the tap sound from CopyUnder, so call this once per item; a second call would
    // leave the first link attached.
    if (_buttonBanner) {
        _buttonBanner->OnClick.AddListener(
            [link = std::move(bannersStruct.AndroidLink)] { engine::Application::OpenURL(link); });
    }
}

ItemCrossSelling* ItemCrossSelling::CopyUnder(engine::Transform& parent) const {
    const engine::GameObject* original = GetGameObject();
    engine::GameObject* copy =
        parent.GetGameObject()->GetScene().CreateUiObject(original->GetName(), &parent);
    const auto* from = dynamic_cast<const engine::RectTransform*>(original->GetTransform());
    auto* to = dynamic_cast<engine::RectTransform*>(copy->GetTransform());
    // If either side has no rectangle, the copy keeps the one it was created with and only the
    // scale below is carried over.
    if (from && to) {
        to->AnchorMin = from->AnchorMin;
        to->AnchorMax = from->AnchorMax;
        to->Pivot = from->Pivot;
        to->AnchoredPosition = from->AnchoredPosition;
        to->SizeDelta = from->SizeDelta;
    }
    copy->GetTransform()->LocalScale = original->GetTransform()->LocalScale;
    if (const auto* image = original->GetComponent<engine::Image>()) {
        auto* imageCopy = copy->AddComponent<engine::Image>();
        imageCopy->sprite = image->sprite;
        imageCopy->Color = image->Color;
    }
    if (const auto* button = original->GetComponent<engine::Button>()) {
        auto* buttonCopy = copy->AddComponent<engine::Button>();
        buttonCopy->Interactable = button->Interactable;
        if (const auto* sound = original->GetComponent<Vantrel::PlaySound>()) {
            auto* soundCopy = copy->AddComponent<Vantrel::PlaySound>();
            soundCopy->Name = sound->Name;
            soundCopy->isMusic = sound->isMusic;
            // Captures a reference to the copy's own sound, not the template's, and checks it at
            // each tap because the component may be gone by then.
            buttonCopy->OnClick.AddListener([ref = engine::Ref(soundCopy)] {
                if (ref) {
                    ref->Play();
                }
            });
        }
    }
    auto* item = copy->AddComponent<ItemCrossSelling>();
    item->loadingPlaceHolder = loadingPlaceHolder;
    item->errorPlaceHolder = errorPlaceHolder;
    copy->SetActive(true);
    return item;
}
