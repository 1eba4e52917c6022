/*
 * Checks the sound the mix renders, sample by sample, mostly on a simulated clock whose frames of
 * 1/60 s are 800 samples each at 48 kHz. A test gives a source a clip made from plain numbers,
 * plays it, runs frames and pulls what was rendered; the pull takes it out of the mix, so the next
 * one starts from there. Nothing can be pulled unless the mix was told beforehand to keep its
 * output, which the fixture does. The tests at the end cover the WAV writer that takes the pulled
 * sound, reading its file back with libsndfile.
 */
#include "engine/AudioMix.hpp"

#include "engine/AudioSource.hpp"
#include "engine/GameObject.hpp"
#include "engine/WavWriter.hpp"
#include "support/EngineTest.hpp"

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int RATE = engine::AudioClip::SAMPLE_RATE;

// Both channels hold the same value throughout, so a sample of the mix shows directly the gain
// applied to it.
std::shared_ptr<engine::AudioClip> Constant(float value, std::size_t frames) {
    return engine::AudioClip::FromSamples(std::vector<float>(frames * 2, value));
}

// A sine with a whole number of periods, so that looping it is seamless in itself.
float SineAt(double frame) {
    // One period is 100 frames.
    return static_cast<float>(0.5 * std::sin(2 * M_PI * frame / 100));
}

std::shared_ptr<engine::AudioClip> Sine(std::size_t frames) {
    std::vector<float> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        samples.push_back(SineAt(static_cast<double>(i)));
        samples.push_back(SineAt(static_cast<double>(i)));
    }
    return engine::AudioClip::FromSamples(std::move(samples));
}

class AudioMixTest : public testing_support::EngineTest {
protected:
    // The mix belongs to the runtime and is only referred to here. It keeps no output until
    // KeepForPull, so that call comes before a test runs its first frame.
    AudioMixTest() : mix(Runtime().GetService<engine::AudioMix>()) {
        MakeScene();
        mix.KeepForPull();
    }

    engine::AudioSource* MakeSource(std::shared_ptr<engine::AudioClip> clip) {
        auto* object = engine::GameObject::Create("speaker");
        auto* source = object->AddComponent<engine::AudioSource>();
        source->Clip = std::move(clip);
        return source;
    }

    // The left channel of everything rendered so far.
    std::vector<float> PullLeft() {
        // Buffered is in frames, each a left and a right float. The vector is cut to what Pull
        // really handed over, then every other value is taken.
        std::vector<float> frames(mix.Buffered() * 2);
        frames.resize(mix.Pull(frames.data(), frames.size() / 2) * 2);
        std::vector<float> left;
        for (std::size_t i = 0; i < frames.size(); i += 2) {
            left.push_back(frames[i]);
        }
        return left;
    }

    engine::AudioMix& mix;
};

TEST_F(AudioMixTest, EachFrameRendersItsDuration) {
    RunFrames(60);
    EXPECT_EQ(mix.RenderedFrames(), RATE);
    EXPECT_EQ(PullLeft().size(), static_cast<std::size_t>(RATE));
}

TEST(AudioMixClockTest, FractionsOfASampleCarryOverSoThatTheMixNeverDrifts) {
    // 48000 / 44 is 1090.9 samples, so a frame gets 1090 or 1091 depending on the fraction carried
    // over. After 440 frames, 10 s, the total must be exactly 480000; cutting each frame to 1090
    // would end 400 short.
    engine::Runtime runtime(std::make_unique<engine::SimulatedClock>(1.0 / 44));
    auto& mix = runtime.GetService<engine::AudioMix>();
    std::int64_t previous = 0;
    for (int frame = 0; frame < 44 * 10; ++frame) {
        runtime.RunFrame();
        const std::int64_t rendered = mix.RenderedFrames() - previous;
        ASSERT_TRUE(rendered == 1090 || rendered == 1091) << rendered;
        previous = mix.RenderedFrames();
    }
    EXPECT_EQ(mix.RenderedFrames(), 10 * RATE);
}

TEST_F(AudioMixTest, DelayedStartIsSilentToTheSampleAndCountsAsPlaying) {
    auto* source = MakeSource(Constant(0.5f, RATE));
    source->PlayDelayed(0.25);
    RunFrames(6); // 0.1 s: still waiting
    EXPECT_TRUE(source->IsPlaying());
    // 30 frames in all make 0.5 s, 24000 samples. The first 12000, the 0.25 s of delay, must be
    // silent, and the sound must begin exactly at index 12000.
    RunFrames(24);
    const auto left = PullLeft();
    ASSERT_EQ(left.size(), static_cast<std::size_t>(RATE / 2));
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_FLOAT_EQ(left[i], i < RATE / 4 ? 0.0f : 0.5f) << "at sample " << i;
    }
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    source->PlayDelayed(1);
    source->Stop(); // cancels the pending start
    // 1.5 s, well past the cancelled start at 1 s.
    RunFrames(90);
    for (float sample : PullLeft()) {
        ASSERT_EQ(sample, 0.0f);
    }
}

TEST_F(AudioMixTest, VolumeTimesGroupVolumeAndSnapshotsSwitchGroups) {
    auto& mixer = mix.Mixer();
    auto music = mixer.AddGroup("Music", 0.5f);
    mixer.AddSnapshot("Muted", {{"Music", 0.0f}});
    mixer.AddSnapshot("Loud", {{"Music", 1.0f}});
    // A snapshot's name must match exactly: neither a different case nor the beginning of the name
    // finds it.
    EXPECT_EQ(mixer.FindSnapshot("muted"), nullptr);
    EXPECT_EQ(mixer.FindSnapshot("Mute"), nullptr);

    struct Case {
        float volume;
        const char* snapshot; // applied before playing, or none
        float expected;       // 0.8 x volume x group volume
    };
    // The cases run in order on one mixer, so a snapshot stays in force for later ones. The first
    // three have the group's starting volume, as in 0.8 x 0.5 x 0.5 = 0.2; Muted then makes it 0
    // and Loud 1, as in 0.8 x 0.25 x 1 = 0.2.
    const Case cases[] = {
        {1.0f, nullptr, 0.4f},         {0.5f, nullptr, 0.2f},
        {2.0f, nullptr, 0.4f}, // volume clamps to 1
        {1.0f, "Muted", 0.0f},         {0.25f, "Loud", 0.2f},
        {std::nanf(""), "Loud", 0.0f}, // not a number is silence, not a spoiled mix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << (c.snapshot ? c.snapshot : "-"));
        auto* source = MakeSource(Constant(0.8f, RATE));
        source->Volume = c.volume;
        source->OutputGroup = music;
        if (c.snapshot) {
            // A transition of no length must have the group's volume in force from the first
            // sample pulled below.
            mixer.FindSnapshot(c.snapshot)->TransitionTo(0);
        }
        source->Play();
        RunFrames(1);
        for (float sample : PullLeft()) {
            ASSERT_NEAR(sample, c.expected, 1e-6);
        }
        // The one-second clip has played for a single frame; without the stop it would sound into
        // the next case.
        source->Stop();
    }
}

TEST_F(AudioMixTest, SnapshotBlendReachesItsVolumesAfterTheTransitionTime) {
    auto music = mix.Mixer().AddGroup("Music", 1.0f);
    // The snapshot also names a group that was never added, which must not disturb the blend of
    // the one that was.
    mix.Mixer().AddSnapshot("Quiet", {{"Music", 0.0f}, {"Absent", 1.0f}}).TransitionTo(0.5);
    // 15 frames are 0.25 s, half of the transition, so the volume is halfway from 1 to 0.
    RunFrames(15);
    EXPECT_NEAR(music->Volume, 0.5f, 1e-4);
    RunFrames(15);
    EXPECT_FLOAT_EQ(music->Volume, 0.0f);
}

TEST_F(AudioMixTest, PitchScalesPlayingTimeOnTheClock) {
    struct Case {
        float pitch;
        std::size_t sounding; // frames with sound out of a 4800-frame clip
    };
    // The sound lasts 4800 frames divided by the size of the pitch, so half speed gives 9600. A
    // negative pitch lasts as long as its positive counterpart.
    for (const Case c : {Case{1, 4800}, Case{2, 2400}, Case{-2, 2400}, Case{0.5f, 9600}}) {
        SCOPED_TRACE(c.pitch);
        auto* source = MakeSource(Constant(0.5f, 4800));
        source->Pitch = c.pitch;
        source->Play();
        // 24000 samples, more than the longest case needs, so the clip has ended and can be
        // counted whole.
        RunFrames(30);
        EXPECT_FALSE(source->IsPlaying());
        std::size_t sounding = 0;
        for (float sample : PullLeft()) {
            sounding += sample != 0;
        }
        EXPECT_EQ(sounding, c.sounding);
    }
    // Playing state follows the clock: pitch 2 ends a 0.5 s clip after 0.25 s.
    auto* source = MakeSource(Constant(0.5f, RATE / 2));
    source->Pitch = 2;
    source->Play();
    // 0.25 s is 15 frames: after 14 the source still plays, and the next one ends it.
    RunFrames(14);
    EXPECT_TRUE(source->IsPlaying());
    RunFrames(1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioMixTest, APitchThatIsNotANumberPlaysAtTheClipsOwnSpeed) {
    auto* source = MakeSource(Constant(0.5f, RATE / 10));
    source->Pitch = std::nanf("");
    source->Play();
    // At its own speed the clip lasts 0.1 s, so it is still playing at 0.05 s and over at 0.11 s.
    RunSeconds(0.05);
    EXPECT_TRUE(source->IsPlaying());
    RunSeconds(0.06);
    EXPECT_FALSE(source->IsPlaying());
    for (float sample : PullLeft()) {
        // A sample that is itself not a number equals neither value, so it would fail here too.
        ASSERT_TRUE(sample == 0.5f || sample == 0.0f) << sample;
    }
}

TEST_F(AudioMixTest, LoopSeamHasNoDiscontinuity) {
    // Ten whole periods of 100 frames. At 1.5 times the speed, the 24000 samples rendered below
    // read 36000 clip frames, which is 36 passes.
    auto* source = MakeSource(Sine(1000));
    source->Loop = true;
    source->Pitch = 1.5f; // reads between samples, also across the seam
    source->Play();
    RunFrames(30);
    EXPECT_TRUE(source->IsPlaying());
    const auto left = PullLeft();
    ASSERT_EQ(left.size(), static_cast<std::size_t>(RATE / 2));
    // Exactly the sine at 1.5x speed throughout, many seams included.
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Not exact, as a value read between two samples only approximates the sine.
        ASSERT_NEAR(left[i], SineAt(1.5 * static_cast<double>(i)), 1e-3) << "at sample " << i;
    }
}

TEST_F(AudioMixTest, LoopAtTheClipsOwnRateRepeatsItSampleForSample) {
    // A ramp, so that a frame read from the wrong place shows; 1000 frames, so that the seams
    // fall inside the mix's frames of 800. The pitch goes off 1 for a while and comes back.
    std::vector<float> ramp;
    for (int i = 0; i < 1000; ++i) {
        ramp.push_back(static_cast<float>(i) / 2000);
        ramp.push_back(-static_cast<float>(i) / 2000);
    }
    auto* source = MakeSource(engine::AudioClip::FromSamples(ramp));
    source->Loop = true;
    source->Play();
    RunFrames(3);
    // Three frames of 800 put the seams at samples 1000 and 2000, inside the second and third
    // frame, and leave the source at clip frame 400.
    const auto left = PullLeft();
    ASSERT_EQ(left.size(), 2400u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Compared without tolerance: at pitch 1 each sample must be the clip's own, with nothing
        // blended in from its neighbours.
        ASSERT_EQ(left[i], ramp[(i % 1000) * 2]) << "at sample " << i;
    }
    source->Pitch = 0.5f;
    RunFrames(1); // 800 frames at half speed: from frame 400 to 800 of the clip
    source->Pitch = 1;
    RunFrames(1);
    const auto after = PullLeft();
    ASSERT_EQ(after.size(), 1600u);
    // Back at the clip's rate from its frame 800 on, through the seam.
    for (std::size_t i = 800; i < after.size(); ++i) {
        // Output index and clip position coincide here, as both are 800 when the pitch returns to
        // 1; index 1000 reads clip frame 0 again.
        ASSERT_EQ(after[i], ramp[(i % 1000) * 2]) << "at sample " << i;
    }
}

TEST_F(AudioMixTest, AMonoClipSoundsOnBothChannelsAsItsStereoCopyDoes) {
    // A ramp, so that every frame differs; played through the seam at the clip's own rate and
    // between samples.
    std::vector<float> mono;
    std::vector<float> stereo;
    for (int i = 0; i < 1000; ++i) {
        mono.push_back(static_cast<float>(i) / 1500 - 0.3f);
        stereo.insert(stereo.end(), 2, mono.back());
    }
    const auto monoClip = engine::AudioClip::FromSamples(mono, 1);
    ASSERT_EQ(monoClip->Channels(), 1);
    ASSERT_EQ(monoClip->Frames(), 1000u);
    for (const float pitch : {1.0f, 0.84f, 1.19f}) {
        SCOPED_TRACE(pitch);
        // Each call plays a source of its own from the clip's beginning and destroys it
        // afterwards, so that one rendering does not sound into the next. The destroy is carried
        // out at the end of a frame, hence the fourth one: 4 x 800 = 3200 stereo frames.
        auto render = [&](std::shared_ptr<engine::AudioClip> clip) {
            auto* source = MakeSource(std::move(clip));
            source->Loop = true;
            source->Pitch = pitch;
            source->Volume = 0.7f;
            source->Play();
            RunFrames(3);
            engine::Object::Destroy(source->GetGameObject());
            RunFrames(1);
            std::vector<float> frames(mix.Buffered() * 2);
            frames.resize(mix.Pull(frames.data(), frames.size() / 2) * 2);
            return frames;
        };
        const std::vector<float> fromMono = render(monoClip);
        ASSERT_EQ(fromMono.size(), 3200u * 2);
        // Whole vectors are compared, both channels and without tolerance, so even a rounding
        // difference between the mono and stereo paths would show.
        EXPECT_EQ(fromMono, render(engine::AudioClip::FromSamples(stereo)));
    }
}

TEST(AudioMixKeepingTest, UntilAConsumerAsksNothingIsKeptYetSourcesPlayToTheirEnd) {
    // A runtime of its own, since the fixture's constructor already asks the mix to keep its
    // output.
    engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
    engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("Test"));
    auto& mix = runtime.GetService<engine::AudioMix>();
    auto* source = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
    source->Clip = Constant(0.5f, RATE / 4);
    source->Play();
    // 0.5 s for a clip of 0.25 s: the source must come to its end, and the rendered count must
    // advance, although no sample is kept.
    for (int frame = 0; frame < 30; ++frame) {
        runtime.RunFrame();
    }
    EXPECT_EQ(mix.Buffered(), 0u);
    EXPECT_EQ(mix.RenderedFrames(), RATE / 2);
    EXPECT_FALSE(source->IsPlaying());
    mix.KeepForPull();
    runtime.RunFrame();
    // Holds just the one frame since the request, 800 samples, and nothing of the 30 before it.
    EXPECT_EQ(mix.Buffered(), static_cast<std::size_t>(RATE / 60));
}

TEST_F(AudioMixTest, ManyFullScaleSourcesStayWithinFullScale) {
    for (int i = 0; i < 64; ++i) {
        // 32 constants at 1 and 32 sines of amplitude 0.5 would add up to as much as 48 if the mix
        // did not limit them.
        auto* source = MakeSource(i % 2 ? Constant(1.0f, RATE) : Sine(RATE));
        source->Play();
    }
    RunFrames(6);
    const auto left = PullLeft();
    ASSERT_FALSE(left.empty());
    for (float sample : left) {
        ASSERT_TRUE(sample >= -1.0f && sample <= 1.0f) << sample;
    }
}

TEST_F(AudioMixTest, DestroyingTheSourceStopsItsSound) {
    auto* source = MakeSource(Constant(0.5f, RATE));
    source->Loop = true;
    source->Play();
    RunFrames(1);
    engine::Object::Destroy(source->GetGameObject());
    RunFrames(1); // the destroy is carried out at the end of this frame
    // The result is dropped on purpose: these two frames may still hold sound from before the
    // destroy took effect.
    PullLeft();
    RunFrames(2);
    for (float sample : PullLeft()) {
        ASSERT_EQ(sample, 0.0f);
    }
}

TEST_F(AudioMixTest, WavWriterHoldsWhatWasRenderedBeforeItIsClosed) {
    const auto file = DataDir() / "out.wav";
    std::ofstream(file) << "an older recording";
    auto writer = engine::WavWriter::Open(file);
    ASSERT_TRUE(writer) << writer.Error();
    SF_INFO empty{};
    // Opened before anything is pulled or written, so what is read here comes from Open alone and
    // no longer from the older recording.
    SNDFILE* opened = sf_open(file.string().c_str(), SFM_READ, &empty);
    ASSERT_NE(opened, nullptr) << "in place at once, as a WAV of no frames: "
                               << sf_strerror(nullptr);
    EXPECT_EQ(empty.frames, 0);
    sf_close(opened);
    MakeSource(Constant(0.5f, RATE))->Play();
    RunFrames(30);
    std::vector<float> pulled(RATE * 2);
    // The buffer has room for one second, but 30 frames rendered only half of that, so Pull
    // returns 24000 and just that many frames are written.
    ASSERT_TRUE((*writer)->Write(pulled.data(), mix.Pull(pulled.data(), RATE)));
    EXPECT_EQ((*writer)->FramesWritten(), RATE / 2);
    // Read while still open, as after an abrupt end: the header already counts every frame.
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.string().c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, RATE);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, RATE / 2);
    std::vector<float> samples(2);
    sf_readf_float(sound, samples.data(), 1);
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
    sf_close(sound);

    // Open does not make folders: a path inside a missing one gives an error, not a writer.
    EXPECT_FALSE(engine::WavWriter::Open(DataDir() / "missing" / "out.wav"));
}

TEST_F(AudioMixTest, WavWriterRefusesAFifoAndLeavesIt) {
    const auto fifo = DataDir() / "out.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader, so that a writer opening the FIFO does not block the test.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    auto writer = engine::WavWriter::Open(fifo);
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.Error(),
              "WavWriter: cannot write " + fifo.string() + ": it is a FIFO, not a regular file");
    char byte = 0;
    // A read of 0 means that the FIFO is empty and no writer has it open. A byte written would
    // give 1, and a writer still holding it open would give -1 on this non-blocking descriptor.
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing was written into it";
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    // The FIFO is the folder's only entry, so the refusal left no aside next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(DataDir()), {}), 1);
}

} // namespace
