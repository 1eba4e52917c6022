// What a load asks the ad network for. The default request has no keywords and no extras, and
// the stand-in answers every request alike, so it holds nothing.
#pragma once

namespace GoogleMobileAds::Api {

struct AdRequest {};

} // namespace GoogleMobileAds::Api
