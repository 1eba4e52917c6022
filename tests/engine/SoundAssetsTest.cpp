// The game's own clips and sound definitions under assets/Audio, as the game loads them.
#include "engine/AudioClip.hpp"
#include "engine/Resources.hpp"
#include "support/EngineTest.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

using SoundAssetsTest = testing_support::EngineTest;

std::filesystem::path AudioDir() {
    return engine::Resources::Root() / "Audio";
}

TEST_F(SoundAssetsTest, ClipsLoadWithTheirLengthAndLevel) {
    // The range of seconds leaves room for small changes to a clip but catches one that is cut off
    // or mixed up with another. Clips marked as loop also get the check of their seam.
    struct Case {
        const char* name;
        double minSeconds;
        double maxSeconds;
        bool loop;
    };
    const Case cases[] = {
        {"MenuMusic", 6.5, 10, true},  {"GameMusic", 6.5, 10, true},  {"Button", 0.06, 0.1, false},
        {"Play", 0.6, 0.8, false},     {"Match1", 0.25, 0.35, false}, {"Match2", 0.25, 0.35, false},
        {"Match3", 0.25, 0.35, false}, {"Swap", 0.15, 0.25, false},   {"Combo", 0.4, 0.5, false},
        {"Vinheta", 3.2, 3.4, false},  {"Ad", 3.5, 4.5, true},
    };
    std::set<std::string> listed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listed.insert(c.name);
        auto clip =
            engine::Resources::Load<engine::AudioClip>(std::string("Audio/Clips/") + c.name);
        // Must stop here, as the clip is dereferenced from the next line on.
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->Length(), c.minSeconds);
        EXPECT_LE(clip->Length(), c.maxSeconds);
        const auto& samples = clip->Samples();
        // Samples of all channels are interleaved, so this is also the distance from a sample to
        // the next one of the same channel.
        const auto width = static_cast<std::size_t>(clip->Channels());
        float peak = 0;
        std::vector<float> steps;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            // The first frame has nothing before it. After that each sample is compared with its
            // own channel one frame earlier: in stereo, sample 2 with sample 0 and sample 3 with
            // sample 1.
            if (i >= width) {
                steps.push_back(std::fabs(samples[i] - samples[i - width]));
            }
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.1f) << "silent";
        if (c.loop) {
            // Played in a loop, the last frame is followed by the first. A click there is a
            // jump bigger than nearly every step inside; the largest steps are drum hits.
            std::ranges::sort(steps);
            // The 99th percentile of the sorted steps: of 1000 steps it takes index 990, leaving
            // only nine above it. Taking the largest step instead would let a drum hit hide a
            // click.
            const float typical = steps[steps.size() * 99 / 100];
            for (std::size_t channel = 0; channel < width; ++channel) {
                // Compares the first frame with the last, channel by channel. With 10 stereo
                // samples, channel 1 compares sample 1 with sample 10 - 2 + 1 = 9.
                const float seam =
                    std::fabs(samples[channel] - samples[samples.size() - width + channel]);
                EXPECT_LE(seam, typical) << "channel " << channel;
            }
        }
    }
    // A clip added without a row here would go unchecked.
    for (const auto& entry : std::filesystem::directory_iterator(AudioDir() / "Clips")) {
        // The table lists names without extension, hence the stem.
        EXPECT_TRUE(listed.contains(entry.path().stem().string())) << entry.path();
    }
    // Loading must also not have reported any error along the way.
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(SoundAssetsTest, EveryDefinitionNamesClipsThatExist) {
    int definitions = 0;
    // Goes into subfolders too, so definitions may lie anywhere below the audio folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(AudioDir())) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        ++definitions;
        std::ifstream in(entry.path());
        // With exceptions turned off, a malformed file gives a discarded value, which the next
        // line reports under the file's name.
        const auto json = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(json.is_discarded());
        EXPECT_EQ(json.value("type", ""), "SoundPropertyScriptable");
        const std::string group = json.value("Group", "");
        EXPECT_TRUE(group == "Music" || group == "Effects") << group;
        // Checked before the array is read, since indexing a const JSON value with a missing key
        // is not allowed.
        ASSERT_TRUE(json.contains("Audio") && json["Audio"].is_array());
        EXPECT_FALSE(json["Audio"].empty());
        for (const auto& path : json["Audio"]) {
            ASSERT_TRUE(path.is_string());
            const auto base = engine::Resources::Root() / path.get<std::string>();
            // Definitions name a clip without its extension, so one existing file with any of the
            // supported extensions is enough.
            EXPECT_TRUE(std::ranges::any_of(engine::AudioClip::FILE_EXTENSIONS,
                                            [&](auto extension) {
                                                // The extension is appended, not replaced, so a dot
                                                // inside a clip's name would not cut the name short.
                                                auto file = base;
                                                file += ".";
                                                file += extension;
                                                return std::filesystem::is_regular_file(file);
                                            }))
                << path;
        }
    }
    // The walk found the definitions at all (a moved assets folder would pass vacuously).
    EXPECT_GT(definitions, 0);
}

} // namespace
