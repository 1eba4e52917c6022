/*
 * Checks the loading of sound files into clips, with files made on the spot by libsndfile so that
 * their rate, format, length and content are known. WriteClip encodes a sine into the test's data
 * folder, and the tests load it either directly by path or by name through the resources, whose
 * root they point at that folder. They cover the decoded samples, the release and re-reading of
 * samples as sources play a clip, the error line for damaged files, and the lifetime of a cached
 * clip.
 */
#include "engine/AudioClip.hpp"

#include "engine/AudioMix.hpp"
#include "engine/AudioSource.hpp"
#include "engine/GameObject.hpp"
#include "engine/Resources.hpp"
#include "support/EngineTest.hpp"

#include <cmath>
#include <fstream>
#include <sndfile.h>

namespace {

class AudioClipTest : public testing_support::EngineTest {
protected:
    // The resources' root outlives a single test, so the one found at the start is put back;
    // otherwise later loads would look in this test's folder.
    ~AudioClipTest() override { engine::Resources::SetRoot(m_previousRoot); }

    // A sine of `hz` at amplitude 0.5 in every channel.
    std::filesystem::path WriteClip(const std::string& name, int format, int rate, int channels,
                                    int frames, double hz = 440) {
        const auto file = DataDir() / name;
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* sound = sf_open(file.string().c_str(), SFM_WRITE, &info);
        // An EXPECT, as ASSERT works only in functions that return void. With a null handle,
        // sf_strerror gives the reason the last open failed.
        EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
        std::vector<float> samples;
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                // Samples are interleaved, the channels of one instant side by side. The product
                // is a double before it is divided by the rate, so no fraction is cut off.
                samples.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate)));
            }
        }
        // The count is in frames, so a stereo file takes twice as many floats from the vector.
        sf_writef_float(sound, samples.data(), frames);
        sf_close(sound);
        return file;
    }

private:
    std::filesystem::path m_previousRoot = engine::Resources::Root();
};

TEST_F(AudioClipTest, DecodesAt48kHzWithItsLengthAndChannels) {
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"mono22k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
        {"stereo48k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2},
        {"stereo44k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2},
        {"mono32k.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 32000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Half as many frames as the rate make half a second in each case, for example 11025
        // frames at 22050 Hz.
        const auto file = WriteClip(c.name, c.format, c.rate, c.channels, c.rate / 2);
        auto clip = engine::AudioClip::Load(file);
        ASSERT_TRUE(clip) << clip.Error();
        // The tolerance is 48 frames at 48 kHz, room for rounding in the rate conversion.
        EXPECT_NEAR((*clip)->Length(), 0.5, 1e-3);
        // A mono file stays one channel, which the mix plays on both.
        ASSERT_EQ((*clip)->Channels(), c.channels);
        // The sine survives the conversion: a peak near 0.5 and both channels alike.
        const auto& samples = (*clip)->Samples();
        const auto width = static_cast<std::size_t>(c.channels);
        float peak = 0;
        for (std::size_t i = 0; i < samples.size(); i += width) {
            peak = std::max(peak, std::fabs(samples[i]));
            // Compares the first and last channel of each frame; with one channel both are the
            // same sample.
            ASSERT_NEAR(samples[i], samples[i + width - 1], 1e-6);
        }
        // Loose enough for Vorbis, which is lossy, and for the resampling.
        EXPECT_NEAR(peak, 0.5, 0.02);
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(AudioClipTest, AFileClipLetsGoOfItsSamplesOnceNoSourcePlaysThemAndReadsThemAgain) {
    MakeScene();
    auto& mix = Runtime().GetService<engine::AudioMix>();
    mix.KeepForPull();
    const auto file = WriteClip("tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1, 4800);
    auto loaded = engine::AudioClip::Load(file);
    ASSERT_TRUE(loaded) << loaded.Error();
    const std::shared_ptr<engine::AudioClip> clip = *loaded;
    EXPECT_TRUE(clip->Loaded());
    auto* first = engine::GameObject::Create("first")->AddComponent<engine::AudioSource>();
    auto* second = engine::GameObject::Create("second")->AddComponent<engine::AudioSource>();
    first->Clip = clip;
    second->Clip = clip;
    // Two sources of the 0.1 s clip, the second from 0.15 s: 0.4 s of mix in all.
    const auto playBoth = [&] {
        first->Play();
        second->PlayDelayed(0.15);
        // 12 frames of 1/60 s are 0.2 s: the first source ended at 0.1 s, while the second sounds
        // from 0.15 s to 0.25 s and so still needs the samples. The next 12 reach 0.4 s, when both
        // are over.
        RunFrames(12);
        EXPECT_FALSE(first->IsPlaying());
        EXPECT_TRUE(second->IsPlaying());
        EXPECT_TRUE(clip->Loaded()) << "the second source still plays them";
        RunFrames(12);
        EXPECT_FALSE(second->IsPlaying());
        EXPECT_FALSE(clip->Loaded());
        // Buffered and Pull count frames of two floats. Pulling also empties the mix, so the next
        // call returns only its own 0.4 s.
        std::vector<float> frames(mix.Buffered() * 2);
        frames.resize(mix.Pull(frames.data(), frames.size() / 2) * 2);
        return frames;
    };
    const std::vector<float> once = playBoth();
    ASSERT_EQ(once.size(), 2u * 19200);
    EXPECT_EQ(playBoth(), once) << "read again, the same samples";
    // The length stays known although the samples have been let go again.
    EXPECT_EQ(clip->Frames(), 4800u);

    // Gone from the disc meanwhile: one error line and silence.
    std::filesystem::remove(file);
    // The samples are no longer in memory, so playing needs the file again and the source cannot
    // go on.
    first->Play();
    RunFrames(1);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(AudioClipTest, BadFilesGiveOneErrorLineAndNoClip) {
    const auto good = WriteClip("good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 4800);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(DataDir() / name, std::ios::binary) << content;
    };
    write("text.wav", "this is not a sound file at all, just words\n");
    write("empty.wav", "");
    write("cut-header.wav", bytes.substr(0, 30));
    // 44 bytes is the size of a plain PCM WAV header, so no sample follows it here. The next file
    // keeps 1000 of the 9600 data bytes, 500 frames out of 4800.
    write("no-samples.wav", bytes.substr(0, 44));
    write("cut-data.wav", bytes.substr(0, 44 + 1000));
    // 4 KB of samples at 1 Hz would be over an hour at 48 kHz.
    WriteClip("slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1, 2000);
    const auto ogg = WriteClip("whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1, 5 * 48000);
    {
        std::ifstream in(ogg, std::ios::binary);
        const std::string whole(std::istreambuf_iterator<char>(in), {});
        write("cut-stream.ogg", whole.substr(0, whole.size() / 2));
    }
    // Names are looked up under this root without their extension, so each one in the table finds
    // the .wav or .ogg written above.
    engine::Resources::SetRoot(DataDir());
    const std::pair<const char*, const char*> cases[] = {
        {"text", "not a readable sound file"},
        {"empty", "not a readable sound file"},
        {"cut-header", "not a readable sound file"},
        {"no-samples", "holds no samples"},
        {"cut-data", "is truncated"},
        {"slow", "is too long: 2000 seconds"},
        {"cut-stream", "is truncated"},
    };
    for (const auto& [name, cause] : cases) {
        SCOPED_TRACE(name);
        // Cleared for each case, so that the one error counted below is this file's own.
        ClearLog();
        EXPECT_EQ(engine::Resources::Load<engine::AudioClip>(name), nullptr);
        // Asserted, since the next checks index the first error line.
        ASSERT_EQ(CountErrors(), 1);
        EXPECT_NE(ErrorLines()[0].find(name), std::string::npos) << ErrorLines()[0];
        EXPECT_NE(ErrorLines()[0].find(cause), std::string::npos) << ErrorLines()[0];
    }
}

TEST_F(AudioClipTest, ResourcesFindClipsByPathWithoutExtension) {
    // Made first, because sf_open creates the file but not the folder it goes into.
    std::filesystem::create_directories(DataDir() / "Audio");
    WriteClip("Audio/Click.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 480);
    engine::Resources::SetRoot(DataDir());
    auto clip = engine::Resources::Load<engine::AudioClip>("Audio/Click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name, "Click");
    EXPECT_EQ(clip->Frames(), 480u);
    EXPECT_EQ(engine::Resources::Load<engine::AudioClip>("Audio/Click"), clip);

    // Once nothing holds it, the cache lets go of a file's asset: the next load reads the file.
    const std::weak_ptr<engine::AudioClip> first = clip;
    // Drops the test's only strong reference; that the weak one expires shows that the cache holds
    // none of its own.
    clip.reset();
    EXPECT_TRUE(first.expired());
    // Twice as long under the same name, so that 960 frames can only come from reading the file
    // anew.
    WriteClip("Audio/Click.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 960);
    clip = engine::Resources::Load<engine::AudioClip>("Audio/Click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Frames(), 960u);
}

} // namespace
