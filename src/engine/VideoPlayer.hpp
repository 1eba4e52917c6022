// Video playback from an image sequence: a clip with a length and, optionally, its pictures as
// one image file a frame; an opacity over the camera image and an end-of-clip event.
//
// Main thread only. The clip advances with game time while the player is enabled on an active
// object; it starts by itself when first enabled unless `PlayOnAwake` is off. At the end of the
// clip `LoopPointReached` is raised; a looping player then wraps, any other stops and keeps
// showing the last picture (so that a fade-out shows it) until `Stop` or the next `Play`. The
// player only says which picture belongs to the current time; drawing it is the renderer's. A
// player decodes its picture when asked for it and keeps that one only, so a clip costs the
// pixels of one frame while it shows and none once its player is gone. A clip's sound track plays
// through the `AudioSource` on the player's object, from the player's first frame of playing, at
// `AudioVolume` times the opacity, so that a fade-out of the picture fades the sound with it.
// Not supported: several sound tracks, decoding video files, pausing, seeking.
#pragma once

#include "engine/Asset.hpp"
#include "engine/AudioClip.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Sprite.hpp"

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace engine {

// A clip asset: {"type": "VideoClip", "Length": 3.0}, the length in seconds, and optionally its
// pictures: "Frames": "Video/Intro" and "FrameCount": 30, frame i being the PNG or JPEG resource
// "Video/Intro/<i>" (0 first). They are spread evenly over the length. Loading the clip only
// finds the files; a missing one is one error line, and the clip plays without pictures. A clip
// without "Frames" is timing only. "Audio": "Audio/Clips/Intro" names its sound track, an audio
// clip resource; a missing one is one error line, and the clip plays silent.
class VideoClip : public Asset {
public:
    static constexpr std::string_view TYPE_NAME = "VideoClip";
    static std::shared_ptr<VideoClip> FromJson(const nlohmann::json& json);

    // The index of the picture shown at `time` seconds into the clip (the last one from the end
    // on), or -1 without pictures.
    long FrameIndexAt(double time) const;
    // Frame `index` decoded from its file, a sprite over the whole of it; null, with the
    // decoder's error line, when it does not decode or the index is out of range.
    std::shared_ptr<Sprite> DecodeFrame(long index) const;

    double Length = 0;
    // The frames' files in playing order; empty for a clip of timing only.
    std::vector<std::filesystem::path> FrameFiles;
    // Null for a silent clip.
    std::shared_ptr<AudioClip> Audio;
};

// How a picture of another shape than the screen's is fitted to it: cropped so that it covers
// the screen, or whole inside it with bands of the background beside it.
enum class VideoAspectRatio { FitOutside, FitInside };

class VideoPlayer : public Component {
public:
    std::shared_ptr<VideoClip> Clip;
    VideoAspectRatio AspectRatio = VideoAspectRatio::FitOutside;
    bool PlayOnAwake = true;
    bool IsLooping = false;
    // Overall opacity in [0, 1] with which the video is drawn over the camera image.
    float TargetCameraAlpha = 1;
    // The sound track's volume at full opacity.
    float AudioVolume = 1;
    Event<VideoPlayer*> LoopPointReached;

    void Play();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    double GetTime() const { return m_time; }
    // The picture to show now: while playing, and after a non-looping clip's end; null before
    // `Play`, after `Stop`, for a clip without pictures and for a frame that does not decode.
    // Decoded on the first call for each frame; the previous one is let go.
    std::shared_ptr<Sprite> CurrentFrame() const;
    // Its index in the clip's frames, or -1 when there is none to show.
    long GetFrame() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    // The sound track's volume follows the opacity; the track starts on the first frame of
    // playing, once every component of the object is enabled.
    void UpdateTrack();

    bool m_playing = false;
    bool m_trackDue = false;
    bool m_shown = false; // played and not stopped since
    bool m_autoPlayed = false;
    double m_time = 0;
    // The last frame decoded, and which it is.
    mutable std::shared_ptr<Sprite> m_frame;
    mutable std::shared_ptr<const VideoClip> m_frameClip;
    mutable long m_frameIndex = -1;
};

} // namespace engine
