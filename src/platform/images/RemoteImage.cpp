/*
 * Takes a picture from its address to a widget. Start shows the loading placeholder, then tries
 * the cache and, failing that, downloads at once or joins a queue; Downloaded decodes the answer,
 * stores it if caching is on and shows it. The request is copied into the queue and into its
 * listener, so it outlives the caller's own object. The download count, the queue, the
 * decoded-byte total and the cache folder are shared by all loads without a lock, which is why one
 * thread must do all the work.
 */
#include "platform/images/RemoteImage.hpp"

#include "engine/InterfaceLayout.hpp"
#include "engine/Log.hpp"
#include "engine/PictureDecoder.hpp"
#include "engine/Sprite.hpp"
#include "engine/Tween.hpp"
#include "platform/images/ImageCache.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <deque>

namespace images {
namespace {

std::filesystem::path g_cacheFolder;
std::size_t g_decodedBytes = 0;
int g_downloads = 0;
std::deque<RemoteImage> g_waiting;

bool IsWebAddress(const std::string& address) {
    std::string scheme = address.substr(0, address.find("://"));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return address.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

void Warn(const std::string& address, const std::string& why) {
    engine::Log::Error("RemoteImage: " + address + ": " + why);
}

bool OverBudget(const std::string& error) {
    return error.starts_with(engine::PictureDecoder::TOO_MANY_BYTES);
}

// The same texture, its pixels counted in the budget until the last holder lets it go.
std::shared_ptr<engine::Texture> Counted(std::shared_ptr<engine::Texture> texture) {
    // Read before the move and remembered by the deleter, so that exactly the amount added is
    // taken off again. The deleter also holds the original pointer, which keeps the pixels alive
    // until then.
    const std::size_t bytes = texture->Pixels.size();
    g_decodedBytes += bytes;
    engine::Texture* shown = texture.get();
    return {shown, [held = std::move(texture), bytes](engine::Texture*) mutable {
                g_decodedBytes -= bytes;
                held.reset();
            }};
}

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
    // Negative times and NaN become 0, which means no fade.
    m_fadeTime = seconds > 0 ? seconds : 0;
    return *this;
}

RemoteImage& RemoteImage::Into(engine::Image* target) {
    m_target = target;
    return *this;
}

void RemoteImage::SetCacheFolder(std::filesystem::path folder) {
    g_cacheFolder = std::move(folder);
}

std::filesystem::path RemoteImage::CacheFile(const std::string& address) {
    return g_cacheFolder.empty() ? std::filesystem::path()
                                 : ImageCache(g_cacheFolder).FileFor(address);
}

std::size_t RemoteImage::DecodedBytes() {
    return g_decodedBytes;
}

bool RemoteImage::UsesCache() const {
    return m_cached && !g_cacheFolder.empty();
}

void RemoteImage::Start() {
    if (!m_target) {
        return;
    }
    // Replaces the target's old sprite before a cached picture is decoded, so that a picture
    // nothing else holds has left the budget by then.
    ShowPlaceholder(m_loading);
    if (!IsWebAddress(m_address)) {
        Warn(m_address, "not an http or https address");
        ShowPlaceholder(m_error);
        return;
    }
    if (UsesCache()) {
        const ImageCache cache(g_cacheFolder);
        auto kept = cache.Read(m_address, MAX_BYTES);
        // An unreadable cache costs a log line only: the load goes on to a download, as on a miss.
        if (!kept) {
            Warn(m_address, "the cache cannot be read: " + kept.Error());
        } else if (*kept) {
            auto texture = Decode(**kept);
            if (texture) {
                Show(Counted(std::move(*texture)));
                return;
            }
            // The file itself is good and a fresh download would need the same room, so it is
            // neither removed nor fetched again.
            if (OverBudget(texture.Error())) {
                ShowOverBudget();
                return;
            }
            // Not what we wrote (a disk fault, or someone else's file): fetch it afresh.
            if (auto removed = cache.Remove(m_address); !removed) {
                Warn(m_address, removed.Error());
            }
        }
    }
    if (g_downloads >= MAX_DOWNLOADS) {
        g_waiting.push_back(*this);
        return;
    }
    Fetch();
}

void RemoteImage::Fetch() const {
    auto request = engine::WebRequest::Get(m_address);
    request->SetTimeout(TIMEOUT_SECONDS);
    auto handler = std::make_unique<engine::DownloadHandlerBuffer>();
    handler->MaxBytes = MAX_BYTES;
    request->SetDownloadHandler(std::move(handler));
    // The count drops before the queue is served, so the freed slot can go to the load that has
    // waited longest.
    request->Completed.AddListener([self = *this](engine::AsyncOperation& operation) {
        --g_downloads;
        self.Downloaded(static_cast<engine::WebRequest&>(operation));
        FetchWaiting();
    });
    // Raised before Send, so that the listener cannot lower it first.
    ++g_downloads;
    request->Send();
}

void RemoteImage::FetchWaiting() {
    // With four running and two waiting, one ending leaves three; the oldest is fetched, the count
    // is four again and the loop stops. A load whose target is gone takes no slot, so the next one
    // gets its turn.
    while (g_downloads < MAX_DOWNLOADS && !g_waiting.empty()) {
        const RemoteImage next = std::move(g_waiting.front());
        g_waiting.pop_front();
        // A target gone while it waited needs nothing; its picture is fetched on its next showing.
        if (next.m_target) {
            next.Fetch();
        }
    }
}

engine::Result<std::shared_ptr<engine::Texture>>
RemoteImage::Decode(const std::string& bytes) const {
    int fitWidth = 0;
    int fitHeight = 0;
    if (m_target) {
        const engine::Rect screen =
            engine::InterfaceLayout::Current().ScreenRect(*m_target->GetGameObject());
        // A target under one pixel on a side keeps 0 x 0, meaning no shrinking; 100.3 x 50 gives
        // 201 x 100.
        if (screen.width >= 1 && screen.height >= 1) {
            fitWidth = static_cast<int>(std::ceil(screen.width * FIT_FACTOR));
            fitHeight = static_cast<int>(std::ceil(screen.height * FIT_FACTOR));
        }
    }
    // Without a target the picture is only checked, and let go at once.
    const std::size_t room = m_target ? BUDGET_BYTES - g_decodedBytes : SIZE_MAX;
    // room is an unsigned difference, so the total must not pass BUDGET_BYTES; both uses of
    // Counted follow a decode under this limit. With 60 MiB shown, 4 MiB are left.
    return ImageDecoder::Decode(bytes, fitWidth, fitHeight, room);
}

void RemoteImage::ShowOverBudget() const {
    Warn(m_address, "not shown: the pictures shown already take " +
                        std::to_string(g_decodedBytes / (1024 * 1024)) + " MiB of the " +
                        std::to_string(BUDGET_BYTES / (1024 * 1024)) + " MiB allowed");
    ShowPlaceholder(m_error);
}

void RemoteImage::Downloaded(const engine::WebRequest& request) const {
    if (request.GetResult() != engine::WebRequest::Result::Success) {
        if (m_target) {
            Warn(m_address, request.GetError());
            ShowPlaceholder(m_error);
        }
        return;
    }
    const std::string& bytes = request.GetText();
    auto texture = Decode(bytes);
    // Returning here, over budget included, keeps bytes that did not decode out of the cache. With
    // the target gone, the failure is not logged either.
    if (!texture) {
        if (m_target && OverBudget(texture.Error())) {
            ShowOverBudget();
        } else if (m_target) {
            Warn(m_address, texture.Error());
            ShowPlaceholder(m_error);
        }
        return;
    }
    // Kept even when the target is gone: the next opening finds it.
    if (UsesCache()) {
        if (auto written = ImageCache(g_cacheFolder).Write(m_address, bytes); !written) {
            Warn(m_address, written.Error());
        }
    }
    if (m_target) {
        Show(Counted(std::move(*texture)));
    }
}

// Needs a live target: the callers test m_target first.
void RemoteImage::Show(std::shared_ptr<engine::Texture> texture) const {
    texture->Name = m_address; // what the scene inspector shows for the picture
    engine::Image& image = *m_target;
    image.sprite = engine::Sprite::Whole(std::move(texture));
    if (m_fadeTime > 0) {
        image.Color.a = 0;
        engine::FadeTo(image, 1, m_fadeTime);
    } else {
        // An earlier fade may have left the alpha below 1.
        image.Color.a = 1;
    }
}

// A null placeholder clears the sprite. Placeholders do not go through Counted, so they take
// nothing from the budget.
void RemoteImage::ShowPlaceholder(const std::shared_ptr<engine::Texture>& texture) const {
    m_target->sprite = texture ? engine::Sprite::Whole(texture) : nullptr;
}

} // namespace images
