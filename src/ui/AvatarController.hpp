// Shows the player's picture in an image widget. On its first frame it asks Google Play Games for
// the signed-in player's profile picture (which makes the platform fetch it if it has not yet)
// and takes the placeholder picture's address from the setting. Then, when the Google player is
// signed in, `userAvatar` waits for the profile picture, checking each frame; otherwise (the
// anonymous entry) `TestAvatar` downloads the placeholder picture.
//
// Main thread only. A sprite spans its whole picture, pivot at the lower-left corner.
#pragma once

#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"

#include <string>

class AvatarController : public engine::Component {
public:
    // The placeholder picture's web address: the setting [avatar] placeholder_address, which the
    // program points at its backend.
    inline static std::string PlaceholderAddress;
    static constexpr int DOWNLOAD_TIMEOUT_SECONDS = 10;

    engine::Ref<engine::Image> _avatar;

    // Empty until the first frame, then the placeholder's address.
    const std::string& Url() const { return url; }

protected:
    void Start() override;

private:
    // The picture at `url` (none when it is empty); a download or a picture that fails leaves the
    // widget as it was, with one error line.
    engine::Routine TestAvatar();
    // The Google player's profile picture: "Image not found" each frame until it is there, then
    // "Image found" once.
    engine::Routine userAvatar();

    std::string url;
};
