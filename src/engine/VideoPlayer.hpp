// Video playback from an image sequence: a clip with a length and, optionally, its pictures as
// a sprite sheet; an opacity over the camera image and an end-of-clip event.
//
// Main thread only. The clip advances with game time while the player is enabled on an active
// object; it starts by itself when first enabled unless `PlayOnAwake` is off. At the end of the
// clip `LoopPointReached` is raised; a looping player then wraps, any other stops and keeps
// showing the last picture (so that a fade-out shows it) until `Stop` or the next `Play`. The
// player only says which picture belongs to the current time; drawing it is the renderer's.
// Not supported: sound tracks, decoding video files, pausing, seeking.
#pragma once

#include "engine/Asset.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Sprite.hpp"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace engine {

// A clip asset: {"type": "VideoClip", "Length": 3.0}, the length in seconds, and optionally its
// pictures: "Frames": "Video/Sheet" (a PNG or JPEG resource), "FrameCount": 30 and "Columns": 6,
// the frames laid out in rows from the sheet's top left, all of one size. They are spread evenly
// over the length. A sheet that cannot be loaded or split so is one error line, and the clip
// plays without pictures; a clip without "Frames" is timing only.
class VideoClip : public Asset {
public:
    static constexpr std::string_view TYPE_NAME = "VideoClip";
    static std::shared_ptr<VideoClip> FromJson(const nlohmann::json& json);

    // The picture shown at `time` seconds into the clip (the last one from the end on); null
    // without pictures.
    std::shared_ptr<Sprite> FrameAt(double time) const;
    // Its index, or -1 without pictures.
    long FrameIndexAt(double time) const;

    double Length = 0;
    // In playing order; empty for a clip of timing only.
    std::vector<std::shared_ptr<Sprite>> Frames;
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
    // The picture to show now: while playing, and after a non-looping clip's end; null before
    // `Play`, after `Stop` and for a clip without pictures.
    std::shared_ptr<Sprite> CurrentFrame() const;
    // Its index in the clip's frames, or -1 when there is none to show.
    long GetFrame() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool m_playing = false;
    bool m_shown = false; // played and not stopped since
    bool m_autoPlayed = false;
    double m_time = 0;
};

} // namespace engine
