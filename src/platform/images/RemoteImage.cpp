#include "platform/images/RemoteImage.hpp"

namespace images {
namespace {

std::filesystem::path g_cacheFolder;

} // namespace

RemoteImage RemoteImage::Load(std::string address) {
    return RemoteImage(std::move(address));
}

RemoteImage& RemoteImage::SetLoadingPlaceholder(std::shared_ptr<engine::Texture> texture) {
    m_loading = std::move(texture);
    return *this;
}

RemoteImage& RemoteImage::SetErrorPlaceholder(std::shared_ptr<engine::Texture> texture) {
    m_error = std::move(texture);
    return *this;
}

RemoteImage& RemoteImage::SetCached(bool cached) {
    m_cached = cached;
    return *this;
}

RemoteImage& RemoteImage::SetFadeTime(float seconds) {
    m_fadeTime = seconds > 0 ? seconds : 0;
    return *this;
}

RemoteImage& RemoteImage::Into(engine::Image* target) {
    m_target = target;
    return *this;
}

void RemoteImage::Start() {
    if (auto* target = m_target.Get(); target && m_loading) {
        target->sprite = engine::Sprite::Whole(m_loading);
    }
}

void RemoteImage::SetCacheFolder(std::filesystem::path folder) {
    g_cacheFolder = std::move(folder);
}

std::filesystem::path RemoteImage::CacheFile(const std::string&) {
    return {};
}

} // namespace images
