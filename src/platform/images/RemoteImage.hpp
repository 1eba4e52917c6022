// The remote-image loader: shows a picture from a web address in an image widget, with a
// placeholder while it downloads, another when it fails, a fade-in, and a cache on the device.
//
//     images::RemoteImage::Load(address).SetLoadingPlaceholder(loading)
//         .SetErrorPlaceholder(broken).SetCached(true).SetFadeTime(1).Into(image).Start();
//
// Main thread only. Only http and https addresses are fetched, through the engine's web
// requests; the body must be a PNG or JPEG of at most MAX_BYTES bytes and MAX_SIDE pixels a
// side, else the error placeholder shows and one error line names the address and why (never a
// header or the body). A target destroyed before the answer is left alone; without a target,
// `Start` does nothing.
// Pictures decode one at a time, shrunk to fit at most twice the target's size on the screen,
// and at most MAX_DOWNLOADS download at once (the others wait their turn, their time-out
// starting with their download). The pictures shown take at most BUDGET_BYTES decoded: past
// it the error placeholder shows, with one error line, and the picture is not decoded beyond
// its header; a picture gives its bytes back when the last widget showing it goes.
// The cache keeps one file per address in the folder of `SetCacheFolder` (none until it is
// set), written aside and renamed so that a killed write leaves no half picture; a cached
// picture shows within `Start`. Not supported: expiry or size limits of the cache, other
// formats, request headers.
#pragma once

#include "engine/Image.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/WebRequest.hpp"
#include "platform/images/ImageDecoder.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace images {

class RemoteImage {
public:
    static constexpr std::size_t MAX_BYTES = ImageDecoder::MAX_BYTES;
    static constexpr int MAX_SIDE = ImageDecoder::MAX_SIDE;
    // A download that has not ended by then shows the error placeholder.
    static constexpr int TIMEOUT_SECONDS = 30;
    static constexpr int MAX_DOWNLOADS = 4;
    static constexpr std::size_t BUDGET_BYTES = 64 * 1024 * 1024;
    // A picture is kept at most this many times its widget's size on the screen.
    static constexpr float FIT_FACTOR = 2;

    static RemoteImage Load(std::string address);
    RemoteImage& SetLoadingPlaceholder(std::shared_ptr<engine::Texture> texture);
    RemoteImage& SetErrorPlaceholder(std::shared_ptr<engine::Texture> texture);
    RemoteImage& SetCached(bool cached);     // the device cache, on or off (default off)
    RemoteImage& SetFadeTime(float seconds); // default 0
    RemoteImage& Into(engine::Image* target);
    void Start(); // main thread

    // The device cache's folder (the program sets <data folder>/image-cache); until set, no
    // cache.
    static void SetCacheFolder(std::filesystem::path folder);
    // The file an address is cached in (whether or not it is there); empty without a folder.
    static std::filesystem::path CacheFile(const std::string& address);
    // The decoded bytes of the pictures shown now, within BUDGET_BYTES.
    static std::size_t DecodedBytes();

private:
    explicit RemoteImage(std::string address) : m_address(std::move(address)) {}

    bool UsesCache() const;
    void Fetch() const;
    static void FetchWaiting();
    void Downloaded(const engine::WebRequest& request) const;
    // The picture fitted to the target's size on the screen, if the budget has room for it.
    engine::Result<std::shared_ptr<engine::Texture>> Decode(const std::string& bytes) const;
    void ShowOverBudget() const;
    void Show(std::shared_ptr<engine::Texture> texture) const;
    void ShowPlaceholder(const std::shared_ptr<engine::Texture>& texture) const;

    std::string m_address;
    std::shared_ptr<engine::Texture> m_loading;
    std::shared_ptr<engine::Texture> m_error;
    bool m_cached = false;
    float m_fadeTime = 0;
    engine::Ref<engine::Image> m_target;
};

} // namespace images
