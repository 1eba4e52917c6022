/*
 * Tests sound commands as they are published and the definitions that describe a sound. Static
 * shortcuts on SoundManagerStruct and the PlaySound component each build a command record and send
 * it over the event bus, where the fixture's observer collects it in published once a test has
 * called Listen. The other half covers SoundPropertyScriptable: choosing a clip and a pitch from
 * the seeded engine random generator, and loading a definition whose clips and mixer group are
 * looked up by name.
 */
#include "engine/AudioMix.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Resources.hpp"
#include "framework/audio/PlaySound.hpp"
#include "framework/audio/SoundManagerStruct.hpp"
#include "framework/audio/SoundPropertyScriptable.hpp"
#include "framework/core/DataEvent.hpp"
#include "support/EngineTest.hpp"

#include <fstream>
#include <set>
#include <sndfile.h>

namespace {

using Vantrel::SoundManagerStruct;
using Vantrel::SoundPropertyScriptable;
using Actions = SoundManagerStruct::SoundActions;

// Each frame takes two samples, so the default of 480 frames builds a vector of 960 equal values.
// Each call makes a separate clip, which lets tests tell clips apart by pointer.
std::shared_ptr<engine::AudioClip> Clip(std::size_t frames = 480) {
    return engine::AudioClip::FromSamples(std::vector<float>(frames * 2, 0.25f));
}

class SoundCommandTest : public testing_support::EngineTest {
protected:
    SoundCommandTest() {
        MakeScene();
        engine::Resources::SetRoot(DataDir() / "assets");
        // A fixed seed makes the random draws below the same on each run, so the spread checks
        // cannot fail by chance now and then.
        engine::Random::InitState(7);
        // Kept as a member because a function observer equals only its own copies, and the
        // destructor needs that same observer to unregister. The callback captures this, so it
        // must be off the bus before the fixture goes away.
        m_observer = Vantrel::DataEvent::Observer<SoundManagerStruct>::FromFunction(
            [this](SoundManagerStruct command) { published.push_back(std::move(command)); });
    }

    void Listen() { Vantrel::DataEvent::DataEvent::Register<SoundManagerStruct>(m_observer); }
    ~SoundCommandTest() override {
        // Also runs for tests that did not call Listen; removing an observer that is not
        // registered does nothing.
        Vantrel::DataEvent::DataEvent::Unregister<SoundManagerStruct>(m_observer);
    }

    void Write(const std::filesystem::path& path, const std::string& text) {
        const auto file = DataDir() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // A mono 48 kHz clip of `frames` samples at half scale.
    void WriteWav(const std::filesystem::path& path, int frames) {
        const auto file = DataDir() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        SF_INFO info{};
        info.samplerate = engine::AudioClip::SAMPLE_RATE;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* sound = sf_open(file.string().c_str(), SFM_WRITE, &info);
        ASSERT_NE(sound, nullptr);
        const std::vector<float> samples(static_cast<std::size_t>(frames), 0.5f);
        sf_writef_float(sound, samples.data(), frames);
        // Closing completes the file, so it has to happen before a test loads the clip.
        sf_close(sound);
    }

    std::vector<SoundManagerStruct> published;

private:
    Vantrel::DataEvent::Observer<SoundManagerStruct> m_observer;
};

TEST_F(SoundCommandTest, GetClipPicksTheFirstUnlessRandomAndDrawsAnewEachCall) {
    SoundPropertyScriptable definition;
    EXPECT_EQ(definition.GetClip(), nullptr);
    // An empty list must give null here as well, so the random path may not draw an index from an
    // empty range.
    definition.Random = true;
    EXPECT_EQ(definition.GetClip(), nullptr);

    const auto only = Clip();
    definition.Audio = {only};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(definition.GetClip(), only);
    }

    const auto second = Clip();
    const auto third = Clip();
    definition.Audio = {only, second, third};
    std::set<engine::AudioClip*> seen;
    for (int i = 0; i < 200; ++i) {
        seen.insert(definition.GetClip().get());
    }
    EXPECT_EQ(seen, (std::set<engine::AudioClip*>{only.get(), second.get(), third.get()}));

    definition.Random = false;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(definition.GetClip(), only);
    }
}

TEST_F(SoundCommandTest, GetPitchStaysWithinBothBoundsAndIsTheBoundWhenTheyMeet) {
    SoundPropertyScriptable definition;
    definition.Min = definition.Max = 1.25f;
    EXPECT_EQ(definition.GetPitch(), 1.25f);

    definition.Min = 0.9f;
    definition.Max = 1.1f;
    // Both start outside the range, so the first draw replaces them. The range is 0.2 wide, and
    // the checks at the end ask for a draw within 0.02 of each bound, the outer tenth on either
    // side.
    float low = 2, high = 0;
    for (int i = 0; i < 1000; ++i) {
        const float pitch = definition.GetPitch();
        ASSERT_GE(pitch, 0.9f);
        ASSERT_LE(pitch, 1.1f);
        low = std::min(low, pitch);
        high = std::max(high, pitch);
    }
    EXPECT_LT(low, 0.92f);
    EXPECT_GT(high, 1.08f);
}

TEST_F(SoundCommandTest, TheSameSeedDrawsTheSameClipsAndPitches) {
    SoundPropertyScriptable definition;
    definition.Random = true;
    definition.Audio = {Clip(), Clip(), Clip(), Clip()};
    definition.Min = 0.5f;
    definition.Max = 2;
    auto draw = [&] {
        std::vector<std::pair<engine::AudioClip*, float>> draws;
        for (int i = 0; i < 50; ++i) {
            draws.emplace_back(definition.GetClip().get(), definition.GetPitch());
        }
        return draws;
    };
    // Both runs start from seed 42 and draw a clip and a pitch 50 times; comparing clip addresses
    // works because definition holds the same four clips throughout.
    engine::Random::InitState(42);
    const auto first = draw();
    engine::Random::InitState(42);
    EXPECT_EQ(draw(), first);
}

TEST_F(SoundCommandTest, ADefinitionLoadsItsClipsAndGroupByName) {
    auto& mixer = Runtime().GetService<engine::AudioMix>().Mixer();
    // Must exist before the load, since the definition's Group name is resolved to this pointer
    // while loading.
    const auto effects = mixer.AddGroup("Effects");
    WriteWav("Audio/Clips/Ping.wav", 4800);
    Write("Audio/Effects/Ping.json", R"({"type": "SoundPropertyScriptable",
        "Audio": ["Audio/Clips/Ping", "Audio/Clips/Missing"], "Group": "Effects",
        "ComboPitchInfluence": true, "Random": true, "Loop": false, "Disable": false,
        "RandomPitch": true, "Min": 0.9, "Max": 1.15, "Description": "A test ping."})");
    Write("Audio/Effects/Lost.json", R"({"type": "SoundPropertyScriptable",
        "Audio": ["Audio/Clips/Ping"], "Group": "Nowhere"})");

    const auto ping = engine::Resources::Load<SoundPropertyScriptable>("Audio/Effects/Ping");
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->Name, "Ping");
    ASSERT_EQ(ping->Audio.size(), 1u); // the missing clip is left out, with its error line
    EXPECT_GT(ping->Audio[0]->Length(), 0);
    EXPECT_EQ(ping->Group, effects);
    EXPECT_TRUE(ping->ComboPitchInfluence && ping->Random && ping->RandomPitch);
    EXPECT_FALSE(ping->Loop || ping->Disable);
    EXPECT_FLOAT_EQ(ping->Min, 0.9f);
    EXPECT_FLOAT_EQ(ping->Max, 1.15f);
    EXPECT_EQ(ping->Description, "A test ping.");
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(CountLog("no asset \"Audio/Clips/Missing\""), 1);

    ClearLog();
    // An unknown group leaves Group null but the definition still loads, as with the missing clip.
    // A field of the wrong kind, as in Bad below, fails the whole load.
    const auto lost = engine::Resources::Load<SoundPropertyScriptable>("Audio/Effects/Lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->Group, nullptr);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(CountLog("the mixer has no group \"Nowhere\""), 1);

    ClearLog();
    Write("Audio/Effects/Bad.json", R"({"type": "SoundPropertyScriptable", "Loop": "yes"})");
    EXPECT_EQ(engine::Resources::Load<SoundPropertyScriptable>("Audio/Effects/Bad"), nullptr);
    EXPECT_EQ(ErrorLines().size(), 1u);
}

TEST_F(SoundCommandTest, EachShortcutPublishesOneRecordWithOnlyItsFields) {
    Listen();
    int calls = 0;
    auto count = [&calls] { ++calls; };

    SoundManagerStruct::PlayMusic("Menu", true);
    SoundManagerStruct::PlayMusic("Game", count, false);
    SoundManagerStruct::PlaySound("Pop", 0.5f, true);
    SoundManagerStruct::PlaySound("Ping", count, 2, count, false);
    SoundManagerStruct::StopSound("Ping");
    SoundManagerStruct::ChangeMusicVolume(0.25f);
    SoundManagerStruct::ChangeSoundVolume(0.75f);
    SoundManagerStruct::ChangeSnapshot("Quiet");
    SoundManagerStruct whole;
    whole.SoundAction = Actions::Sound;
    whole.Name = "Whole";
    whole.Delay = 3;
    SoundManagerStruct::Trigger(whole);

    struct Expected {
        int action;
        std::string name;
        float volume, delay;
        bool additive, finish, finishDelay;
    };
    // Rows are in call order and start with the numeric action, so reordering the enum fails here.
    // The fourth shows the argument order of the long PlaySound call: a finish callback, a delay
    // of 2, a delay callback and additive false. Fields a shortcut does not set must stay zero,
    // empty or false.
    const std::vector<Expected> expected = {
        {0, "Menu", 0, 0, true, false, false},   {0, "Game", 0, 0, false, true, false},
        {1, "Pop", 0, 0.5f, true, false, false}, {1, "Ping", 0, 2, false, true, true},
        {5, "Ping", 0, 0, false, false, false},  {3, "", 0.25f, 0, false, false, false},
        {4, "", 0.75f, 0, false, false, false},  {2, "Quiet", 0, 0, false, false, false},
        {1, "Whole", 0, 3, false, false, false},
    };
    ASSERT_EQ(published.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& record = published[i];
        EXPECT_EQ(static_cast<int>(record.SoundAction), expected[i].action);
        EXPECT_EQ(record.Name, expected[i].name);
        EXPECT_EQ(record.Volume, expected[i].volume);
        EXPECT_EQ(record.Delay, expected[i].delay);
        EXPECT_EQ(record.Additive, expected[i].additive);
        EXPECT_EQ(static_cast<bool>(record.OnFinishPlayCallback), expected[i].finish);
        EXPECT_EQ(static_cast<bool>(record.OnFinishDelayCallback), expected[i].finishDelay);
    }
    // Only now do the callbacks run: one finish callback from record 1 and one delay callback from
    // record 3 make two, so publishing itself called none.
    published[1].OnFinishPlayCallback();
    published[3].OnFinishDelayCallback();
    EXPECT_EQ(calls, 2);
}

TEST_F(SoundCommandTest, WithNobodyListeningTheShortcutsDoNothing) {
    SoundManagerStruct::PlayMusic("Menu", false);
    SoundManagerStruct::PlaySound(
        "Pop", [] { FAIL(); }, 0, [] { FAIL(); }, true);
    SoundManagerStruct::ChangeSoundVolume(0);
    // Gives a delayed start or callback ten frames to show up; either callback would fail the
    // test.
    RunFrames(10);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(SoundCommandTest, PlaySoundPublishesMusicAsMainAndEffectsOnTop) {
    Listen();
    struct Case {
        std::string name;
        bool isMusic, playOnAwake;
        std::size_t published;
    };
    for (const Case& c : std::vector<Case>{{"", false, true, 0},
                                           {"", true, true, 0},
                                           {"Menu", true, false, 0},
                                           {"Menu", true, true, 1},
                                           {"Pop", false, true, 1}}) {
        SCOPED_TRACE(c.name + (c.isMusic ? " music" : " effect"));
        published.clear();
        auto* object = engine::GameObject::Create("Player");
        // Switched off before the component is added, so PlayOnAwake cannot act until the fields
        // are set and SetActive(true) wakes it.
        object->SetActive(false);
        auto* player = object->AddComponent<Vantrel::PlaySound>();
        player->Name = c.name;
        player->isMusic = c.isMusic;
        player->PlayOnAwake = c.playOnAwake;
        object->SetActive(true);
        ASSERT_EQ(published.size(), c.published);
        player->Play();
        // Play adds one command whatever PlayOnAwake says, unless the name is empty: Menu with
        // playOnAwake gives 1 + 1 = 2, without it 0 + 1 = 1, and an empty name stays at 0.
        ASSERT_EQ(published.size(), c.name.empty() ? 0 : c.published + 1);
        for (const auto& record : published) {
            EXPECT_EQ(record.SoundAction, c.isMusic ? Actions::Music : Actions::Sound);
            EXPECT_EQ(record.Name, c.name);
            EXPECT_EQ(record.Additive, !c.isMusic);
            EXPECT_EQ(record.Delay, 0);
        }
    }
}

} // namespace
