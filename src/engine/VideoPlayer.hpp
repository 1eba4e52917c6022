// Video playback as timing only: a clip with a length, an opacity over the camera image and an
// end-of-clip event. No frames are decoded.
//
// Main thread only. The clip advances with game time while the player is enabled on an active
// object; it starts by itself when first enabled unless `PlayOnAwake` is off. At the end of the
// clip `LoopPointReached` is raised; a looping player then wraps, any other stops.
#pragma once

#include "engine/Asset.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace engine {

// A clip asset: {"type": "VideoClip", "Length": 4.0}, the length in seconds.
class VideoClip : public Asset {
public:
    static constexpr std::string_view TYPE_NAME = "VideoClip";
    static std::shared_ptr<VideoClip> FromJson(const nlohmann::json& json);

    double Length = 0;
};

class VideoPlayer : public Component {
public:
    std::shared_ptr<VideoClip> Clip;
    bool PlayOnAwake = true;
    bool IsLooping = false;
    // Overall opacity in [0, 1] with which the video is drawn over the camera image.
    float TargetCameraAlpha = 1;
    Event<VideoPlayer*> LoopPointReached;

    void Play();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    double GetTime() const { return m_time; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool m_playing = false;
    bool m_autoPlayed = false;
    double m_time = 0;
};

} // namespace engine
