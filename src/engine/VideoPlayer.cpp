/*
 * Turns a clip's length and frame files into the picture and sound for the current time. Play and
 * Stop only set state; Update first serves the sound track, then moves the time on and handles the
 * clip's end. CurrentFrame works separately, on demand: it maps the time to an index and decodes
 * only when the clip or index has changed.
 */
#include "engine/VideoPlayer.hpp"

#include "engine/AudioSource.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/Time.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

int PositiveCount(const nlohmann::json& json, const char* member) {
    const int count = json.at(member).get<int>();
    if (count < 1) {
        throw std::invalid_argument(std::string("\"") + member + "\" must be at least 1");
    }
    return count;
}

// The frames' files, or none with one error line naming the first that is missing.
std::vector<std::filesystem::path> FindFrames(const std::string& path, int count) {
    if (!Resources::IsResourcePath(path)) {
        Log::Error("VideoClip: the frames \"" + path +
                   "\" are not inside the assets folder; the clip plays without pictures");
        return {};
    }
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path base = Resources::Root() / path / std::to_string(i);
        std::error_code error;
        // The first extension in the list that has a file wins. The error code keeps a failed
        // lookup from throwing, so it counts as no file.
        const auto found =
            std::find_if(Texture::FILE_EXTENSIONS.begin(), Texture::FILE_EXTENSIONS.end(),
                         [&](std::string_view extension) {
                             return std::filesystem::is_regular_file(
                                 base.string() + "." + std::string(extension), error);
                         });
        if (found == Texture::FILE_EXTENSIONS.end()) {
            Log::Error("VideoClip: frame " + std::to_string(i) + " of \"" + path + "\" (" +
                       base.string() + ".png) is missing; the clip plays without pictures");
            return {};
        }
        files.push_back(base.string() + "." + std::string(*found));
    }
    return files;
}

} // namespace

std::shared_ptr<VideoClip> VideoClip::FromJson(const nlohmann::json& json) {
    auto clip = std::make_shared<VideoClip>();
    clip->Length = json.at("Length").get<double>();
    // Written as a negation so that NaN is refused too.
    if (!(clip->Length > 0)) {
        throw std::invalid_argument("\"Length\" must be a positive number of seconds");
    }
    if (json.contains("Frames")) {
        const auto path = json.at("Frames").get<std::string>();
        clip->FrameFiles = FindFrames(path, PositiveCount(json, "FrameCount"));
    }
    if (json.contains("Audio")) {
        clip->Audio = Resources::Load<AudioClip>(json.at("Audio").get<std::string>());
    }
    return clip;
}

long VideoClip::FrameIndexAt(double time) const {
    if (FrameFiles.empty() || !(Length > 0)) {
        return -1;
    }
    const auto last = static_cast<long>(FrameFiles.size()) - 1;
    // With 30 frames over 3 s, 1.05 s gives 10.5 and so frame 10, while 3 s gives 30 and is held
    // to 29. The comparison with the last index is made in double, before the cast, so a huge time
    // cannot overflow long.
    const double index =
        std::floor(std::max(time, 0.0) / Length * static_cast<double>(FrameFiles.size()));
    return index >= static_cast<double>(last) ? last : static_cast<long>(index);
}

std::shared_ptr<Sprite> VideoClip::DecodeFrame(long index) const {
    if (index < 0 || index >= static_cast<long>(FrameFiles.size())) {
        return nullptr;
    }
    // Not through `Resources`, whose cache would keep every frame for the whole run.
    auto picture = Texture::FromFile(FrameFiles[static_cast<std::size_t>(index)]);
    return picture ? Sprite::Whole(std::move(picture), {0.5f, 0.5f}) : nullptr;
}

void VideoPlayer::Play() {
    if (!Clip || !(Clip->Length > 0)) {
        Log::Error("VideoPlayer: \"" + GetGameObject()->GetName() + "\" has no clip to play");
        return;
    }
    // Playing again restarts from the beginning. The sound is only marked as due here; UpdateTrack
    // starts it on the next Update.
    m_time = 0;
    m_playing = true;
    m_shown = true;
    m_trackDue = true;
}

void VideoPlayer::Stop() {
    // The source is left alone when the clip has no sound, as it may be playing something else.
    if (auto* track = GetGameObject()->GetComponent<AudioSource>(); track && Clip && Clip->Audio) {
        track->Stop();
    }
    m_trackDue = false;
    m_playing = false;
    m_shown = false;
    m_time = 0;
    m_frame = nullptr;
    m_frameClip = nullptr;
    m_frameIndex = -1;
}

std::shared_ptr<Sprite> VideoPlayer::CurrentFrame() const {
    const long index = GetFrame();
    if (index < 0) {
        return nullptr;
    }
    // Holding the clip by shared pointer keeps its address from being reused, so a new clip cannot
    // be mistaken for the one decoded.
    if (m_frameClip != Clip || m_frameIndex != index) {
        // The previous picture goes before the next is decoded. One that does not decode stays
        // null until the frame changes, so that its error line is not repeated every draw.
        m_frame = nullptr;
        m_frame = Clip->DecodeFrame(index);
        m_frameClip = Clip;
        m_frameIndex = index;
    }
    return m_frame;
}

long VideoPlayer::GetFrame() const {
    // Tests m_shown rather than m_playing, so the last picture stays after the clip ends.
    return m_shown && Clip ? Clip->FrameIndexAt(m_time) : -1;
}

void VideoPlayer::OnEnable() {
    // Stop does not reset m_autoPlayed, so enabling the player again does not restart a clip.
    if (PlayOnAwake && !m_autoPlayed) {
        m_autoPlayed = true;
        Play();
    }
}

void VideoPlayer::Update() {
    // Comes before the early return so that the volume still follows the opacity once the clip has
    // ended.
    UpdateTrack();
    if (!m_playing || !Clip) {
        return;
    }
    m_time += Time::DeltaTime();
    if (m_time < Clip->Length) {
        return;
    }
    if (IsLooping) {
        // Keeps the overshoot: with a length of 3 s, 3.2 s becomes 0.2 s. A step across several
        // lengths still raises the event once.
        m_time = std::fmod(m_time, Clip->Length);
        m_trackDue = true;
    } else {
        m_time = Clip->Length;
        m_playing = false;
    }
    // Raised last, when time and flags are settled, so a listener may call Play or Stop without
    // Update overwriting the result.
    LoopPointReached.Invoke(this);
}

void VideoPlayer::UpdateTrack() {
    auto* track = GetGameObject()->GetComponent<AudioSource>();
    if (!track || !m_shown || !Clip || !Clip->Audio) {
        return;
    }
    track->Volume = AudioVolume * std::clamp(TargetCameraAlpha, 0.0f, 1.0f);
    if (m_trackDue) {
        m_trackDue = false;
        track->Clip = Clip->Audio;
        // Looping stays with the player: Update marks the track due at each wrap, which restarts
        // the sound together with the pictures.
        track->Loop = false;
        track->Play();
    }
}

} // namespace engine
