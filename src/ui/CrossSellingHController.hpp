// The controller of the landscape cross-selling overlay "CrossSellingHorizontal": its banners are
// the title data's "crossSellingHorizontal" list (see `CrossSellingOverlay`).
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "ui/CrossSellingOverlay.hpp"
#include "ui/RemoteTexture.hpp"

#include <memory>
#include <string>
#include <string_view>

class CrossSellingHController : public CrossSellingOverlay {
public:
    static constexpr std::string_view SCENE_NAME = "CrossSellingHorizontal";
    static constexpr std::string_view TITLE_DATA_KEY = "crossSellingHorizontal";

    CrossSellingHController() : CrossSellingOverlay(SCENE_NAME, TITLE_DATA_KEY) {}

    // Downloads a picture as a texture on `owner`'s timed routine (see `RemoteTexture`). The
    // banner items load theirs through the remote-image loader instead.
    static std::shared_ptr<RemoteTexture> GetRemoteTexture(engine::Component* owner,
                                                           std::string url) {
        return RemoteTexture::Start(owner, std::move(url));
    }
};
