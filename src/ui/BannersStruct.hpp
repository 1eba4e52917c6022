// One cross-selling banner: the picture to show and the store pages of the game it promotes. It
// is also the element of the title data's banner lists, with the members named as the fields.
#pragma once

#include "engine/Result.hpp"

#include <string>
#include <string_view>
#include <vector>

struct BannersStruct {
    std::string BannerLink;  // the banner's picture
    std::string IosLink;     // carried for an iOS build; the Android one never opens it
    std::string AndroidLink; // opened when the banner is tapped

    bool operator==(const BannersStruct&) const = default;

    // The banners of a title-data value, in its order: a JSON array of objects whose members, when
    // present, are texts. A missing member leaves its field empty; anything else is a failure
    // saying what is wrong, and gives no banner at all.
    static engine::Result<std::vector<BannersStruct>> ListFromJson(std::string_view text);
};
