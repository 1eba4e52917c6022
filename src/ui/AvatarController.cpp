/*
 * Fills the avatar widget from one of two coroutines, picked in `Start`. Each gets hold of a
 * picture over several frames, builds a sprite from its full width and height, and tests the
 * widget just before assigning, after the waiting is over.
 */
#include "ui/AvatarController.hpp"

#include "engine/Log.hpp"
#include "engine/Social.hpp"
#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"
#include "engine/WebRequest.hpp"

void AvatarController::Start() {
    // Asked for its side effect: the platform starts fetching the picture if it has not yet.
    (void)engine::Social::LocalUser().Image();
    url = PlaceholderAddress;
    // The sign-in state is read once here, so a login that completes later does not replace the
    // placeholder.
    StartCoroutine(engine::Social::LocalUser().Authenticated() ? userAvatar() : TestAvatar());
}

engine::Routine AvatarController::TestAvatar() {
    if (url.empty()) {
        co_return; // no placeholder is set up
    }
    // The 4 by 4 size is only a start: the sprite's rectangle is read from the texture after
    // `LoadImage`.
    auto texture = engine::Texture::Create(4, 4, engine::TextureFormat::DXT1, false);
    auto download = engine::WebRequest::Get(url);
    download->SetTimeout(DOWNLOAD_TIMEOUT_SECONDS);
    co_await download->Send();
    if (download->GetResult() != engine::WebRequest::Result::Success) {
        engine::Log::Error("AvatarController: the placeholder picture did not download: " +
                           download->GetErrorForLog());
        co_return;
    }
    if (!texture->LoadImage(download->GetText())) {
        engine::Log::Error("AvatarController: the placeholder picture is not a PNG or JPEG image");
        co_return;
    }
    if (_avatar) {
        _avatar->sprite = engine::Sprite::Create(
            texture,
            {0, 0, static_cast<float>(texture->Width), static_cast<float>(texture->Height)},
            {0, 0});
    }
}

engine::Routine AvatarController::userAvatar() {
    while (!engine::Social::LocalUser().Image()) {
        engine::Log::Info("Image not found");
        // Gives the frame back between checks; without it the loop would hold up the main thread.
        co_await engine::NextFrame();
    }
    engine::Log::Info("Image found");
    const auto picture = engine::Social::LocalUser().Image();
    if (_avatar) {
        _avatar->sprite = engine::Sprite::Create(
            picture,
            {0, 0, static_cast<float>(picture->Width), static_cast<float>(picture->Height)},
            {0, 0});
    }
}
