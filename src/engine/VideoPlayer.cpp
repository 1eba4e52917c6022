#include "engine/VideoPlayer.hpp"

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

// The sheet's frames, or none with one error line saying why.
std::vector<std::shared_ptr<Sprite>> LoadFrames(const std::string& path, int count, int columns) {
    // A missing or undecodable file is the resources' own error line.
    auto sheet = Resources::Load<Texture>(path);
    if (!sheet) {
        return {};
    }
    const int rows = (count + columns - 1) / columns;
    if (sheet->Width % columns != 0 || sheet->Height % rows != 0) {
        Log::Error("VideoClip: the frames \"" + path + "\" (" + std::to_string(sheet->Width) + "x" +
                   std::to_string(sheet->Height) + ") do not split into " + std::to_string(rows) +
                   " rows of " + std::to_string(columns) + "; the clip plays without pictures");
        return {};
    }
    const float width = static_cast<float>(sheet->Width / columns);
    const float height = static_cast<float>(sheet->Height / rows);
    std::vector<std::shared_ptr<Sprite>> frames;
    for (int i = 0; i < count; ++i) {
        // Rows from the top; a sprite's rectangle counts from the texture's bottom.
        const Rect rect{static_cast<float>(i % columns) * width,
                        static_cast<float>(sheet->Height) -
                            static_cast<float>(i / columns + 1) * height,
                        width, height};
        frames.push_back(Sprite::Create(sheet, rect, {0.5f, 0.5f}));
    }
    return frames;
}

} // namespace

std::shared_ptr<VideoClip> VideoClip::FromJson(const nlohmann::json& json) {
    auto clip = std::make_shared<VideoClip>();
    clip->Length = json.at("Length").get<double>();
    if (!(clip->Length > 0)) {
        throw std::invalid_argument("\"Length\" must be a positive number of seconds");
    }
    if (json.contains("Frames")) {
        const auto path = json.at("Frames").get<std::string>();
        const int count = PositiveCount(json, "FrameCount");
        const int columns = std::min(PositiveCount(json, "Columns"), count);
        clip->Frames = LoadFrames(path, count, columns);
    }
    return clip;
}

long VideoClip::FrameIndexAt(double time) const {
    if (Frames.empty() || !(Length > 0)) {
        return -1;
    }
    const auto last = static_cast<long>(Frames.size()) - 1;
    const double index =
        std::floor(std::max(time, 0.0) / Length * static_cast<double>(Frames.size()));
    return index >= static_cast<double>(last) ? last : static_cast<long>(index);
}

std::shared_ptr<Sprite> VideoClip::FrameAt(double time) const {
    const long index = FrameIndexAt(time);
    return index < 0 ? nullptr : Frames[static_cast<std::size_t>(index)];
}

void VideoPlayer::Play() {
    if (!Clip || !(Clip->Length > 0)) {
        Log::Error("VideoPlayer: \"" + GetGameObject()->GetName() + "\" has no clip to play");
        return;
    }
    m_time = 0;
    m_playing = true;
    m_shown = true;
}

void VideoPlayer::Stop() {
    m_playing = false;
    m_shown = false;
    m_time = 0;
}

std::shared_ptr<Sprite> VideoPlayer::CurrentFrame() const {
    return m_shown && Clip ? Clip->FrameAt(m_time) : nullptr;
}

long VideoPlayer::GetFrame() const {
    return m_shown && Clip ? Clip->FrameIndexAt(m_time) : -1;
}

void VideoPlayer::OnEnable() {
    if (PlayOnAwake && !m_autoPlayed) {
        m_autoPlayed = true;
        Play();
    }
}

void VideoPlayer::Update() {
    if (!m_playing || !Clip) {
        return;
    }
    m_time += Time::DeltaTime();
    if (m_time < Clip->Length) {
        return;
    }
    if (IsLooping) {
        m_time = std::fmod(m_time, Clip->Length);
    } else {
        m_time = Clip->Length;
        m_playing = false;
    }
    LoopPointReached.Invoke(this);
}

} // namespace engine
