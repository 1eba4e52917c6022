#include "engine/VideoPlayer.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<VideoClip> VideoClip::FromJson(const nlohmann::json& json) {
    auto clip = std::make_shared<VideoClip>();
    clip->Length = json.at("Length").get<double>();
    if (!(clip->Length > 0)) {
        throw std::invalid_argument("\"Length\" must be a positive number of seconds");
    }
    return clip;
}

void VideoPlayer::Play() {
    if (!Clip || !(Clip->Length > 0)) {
        Log::Error("VideoPlayer: \"" + GetGameObject()->GetName() + "\" has no clip to play");
        return;
    }
    m_time = 0;
    m_playing = true;
}

void VideoPlayer::Stop() {
    m_playing = false;
    m_time = 0;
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
