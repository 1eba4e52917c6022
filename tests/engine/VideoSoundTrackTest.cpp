// A video clip's sound track: played through the audio source on the player's object, at the
// player's audio volume times its opacity, and stopped with the player.
#include "engine/AudioMix.hpp"
#include "engine/AudioSource.hpp"
#include "engine/GameObject.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

#include <nlohmann/json.hpp>

namespace {

constexpr std::size_t FRAME_SAMPLES = engine::AudioClip::SAMPLE_RATE / 60;

class VideoSoundTrackTest : public testing_support::EngineTest {
protected:
    VideoSoundTrackTest() : mix(Runtime().GetService<engine::AudioMix>()) {
        MakeScene();
        mix.KeepForPull();
    }

    // A player of a one-second clip whose track holds 0.8 throughout, on an object with an
    // audio source when `withSource`.
    engine::VideoPlayer* MakePlayer(bool withSource) {
        auto clip = std::make_shared<engine::VideoClip>();
        clip->Length = 1;
        clip->Audio = engine::AudioClip::FromSamples(
            std::vector<float>(2 * engine::AudioClip::SAMPLE_RATE * 2, 0.8f));
        auto* object = engine::GameObject::Create("video");
        object->SetActive(false);
        auto* player = object->AddComponent<engine::VideoPlayer>();
        player->Clip = clip;
        if (withSource) {
            object->AddComponent<engine::AudioSource>();
        }
        object->SetActive(true);
        return player;
    }

    // The left channel of the last frame rendered; what came before is dropped.
    std::vector<float> LastFrame() {
        std::vector<float> frames(mix.Buffered() * 2);
        frames.resize(mix.Pull(frames.data(), frames.size() / 2) * 2);
        std::vector<float> left;
        for (std::size_t i = frames.size() - FRAME_SAMPLES * 2; i < frames.size(); i += 2) {
            left.push_back(frames[i]);
        }
        return left;
    }

    void ExpectLastFrameAt(float level) {
        for (float sample : LastFrame()) {
            ASSERT_NEAR(sample, level, 1e-6);
        }
    }

    engine::AudioMix& mix;
};

TEST_F(VideoSoundTrackTest, TheTrackPlaysAtTheAudioVolumeTimesTheOpacityUntilThePlayerStops) {
    engine::VideoPlayer* player = MakePlayer(true);
    player->AudioVolume = 0.5f;
    RunFrames(3);
    ExpectLastFrameAt(0.4f);

    // A fade of the picture fades the sound with it.
    player->TargetCameraAlpha = 0.25f;
    RunFrames(2);
    ExpectLastFrameAt(0.1f);

    // Past the clip's end the picture stays, and so does the rest of the track.
    RunSeconds(1);
    EXPECT_FALSE(player->IsPlaying());
    ExpectLastFrameAt(0.1f);

    player->Stop();
    RunFrames(1);
    ExpectLastFrameAt(0);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(VideoSoundTrackTest, WithoutAnAudioSourceOrATrackTheClipPlaysSilent) {
    MakePlayer(false);
    RunFrames(3);
    ExpectLastFrameAt(0);

    auto clip = engine::VideoClip::FromJson({{"Length", 1}, {"Audio", "Audio/Clips/Nope"}});
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Audio, nullptr);
    EXPECT_EQ(CountErrors(), 1) << "the missing track is named once";
}

} // namespace
