/*
 * Drives the sound manager through the static commands of SoundManagerStruct and checks what its
 * audio sources, the stored volumes, the log and the mix show afterwards. A helper places a
 * manager in the active scene with its definitions already in its lists, and the tests then send
 * commands by name without passing the manager. Some effects are checked at once and others after
 * frames have run, because volumes, combo pitches, callbacks and the removal of sources are
 * settled as time passes. The last test renders whole runs in runtimes of its own to show that a
 * seed fixes the output.
 */
#include "framework/audio/SoundManager.hpp"

#include "engine/AudioMix.hpp"
#include "engine/Clock.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Random.hpp"
#include "engine/Resources.hpp"
#include "support/EngineTest.hpp"

#include <cmath>
#include <fstream>
#include <optional>

namespace {

using Vantrel::SoundManager;
using Vantrel::SoundManagerStruct;
using Vantrel::SoundPropertyScriptable;

constexpr int RATE = engine::AudioClip::SAMPLE_RATE;

// Makes a clip of constant level, so its loudness can be read from any one sample. There are two
// samples for each frame; the cast comes before the doubling, which keeps the sample count even
// when seconds * RATE is not whole.
std::shared_ptr<engine::AudioClip> Clip(double seconds, float level = 0.25f) {
    return engine::AudioClip::FromSamples(
        std::vector<float>(static_cast<std::size_t>(seconds * RATE) * 2, level));
}

// Separate bits, so that flags can be joined with | in one argument.
enum Flags : unsigned { PLAIN = 0, LOOP = 1, RANDOM = 2, DISABLED = 4, COMBO = 8 };

// Builds a definition in memory, as a test would otherwise have to load it from a file. Without a
// pitch range RandomPitch, Min and Max keep their defaults.
SoundManager::Definition Definition(const std::string& name,
                                    std::vector<std::shared_ptr<engine::AudioClip>> clips,
                                    unsigned flags = PLAIN,
                                    std::optional<std::pair<float, float>> randomPitch = {}) {
    auto definition = std::make_shared<SoundPropertyScriptable>();
    definition->Name = name;
    definition->Audio = std::move(clips);
    definition->Loop = flags & LOOP;
    definition->Random = flags & RANDOM;
    definition->Disable = flags & DISABLED;
    definition->ComboPitchInfluence = flags & COMBO;
    if (randomPitch) {
        definition->RandomPitch = true;
        definition->Min = randomPitch->first;
        definition->Max = randomPitch->second;
    }
    return definition;
}

// A manager as a scene would hold it: on its own object, with the main music source beside it
// and the definitions placed in its lists (so no resource is loaded unless a test writes one).
class SoundManagerTest : public testing_support::EngineTest {
protected:
    // The asset folder and the preference store lie in the test's data directory. The store is
    // opened here because a manager reads its volumes when it starts, and the scene is made so
    // that GameObject::Create has one to put the manager in. The fixed seed makes random picks
    // repeatable.
    SoundManagerTest() {
        engine::Resources::SetRoot(DataDir() / "assets");
        engine::Random::InitState(3);
        engine::PlayerPrefs::Open(DataDir() / "prefs.db");
        MakeScene();
    }
    // Runs before the base class is torn down, so the store is closed while the rest of the
    // fixture still exists.
    ~SoundManagerTest() override { engine::PlayerPrefs::Close(); }

    // The object stays inactive until all fields are filled in, so that the manager starts with
    // its source, mixer and lists in place. Activating it first would start it without them.
    SoundManager* MakeManager(std::vector<SoundManager::Definition> musics = {},
                              std::vector<SoundManager::Definition> effects = {}) {
        auto* object = engine::GameObject::Create("SoundManager");
        object->SetActive(false);
        auto* manager = object->AddComponent<SoundManager>();
        manager->musicsSource = object->AddComponent<engine::AudioSource>();
        manager->mixer = &Mixer();
        manager->newMusics = std::move(musics);
        manager->newSfxs = std::move(effects);
        // Steps of a twelfth of an octave. The combo test expects 4 to give the normal pitch and
        // 16, twelve steps higher, to double it.
        manager->comboPitches = {0, 4, 16};
        object->SetActive(true);
        return manager;
    }

    // The mixer belongs to the runtime's mix service; the manager is given just a pointer to it.
    engine::AudioMixer& Mixer() { return Runtime().GetService<engine::AudioMix>().Mixer(); }

    // The effect and additive music sources on the manager's object that are playing.
    static std::vector<engine::AudioSource*> Playing(SoundManager* manager) {
        std::vector<engine::AudioSource*> playing;
        // Sources come back in the order of the object's components, and the combo test relies on
        // this to tell its two sounds apart.
        for (auto* source : manager->GetGameObject()->GetComponents<engine::AudioSource>()) {
            if (source != manager->musicsSource.Get() && source->IsPlaying()) {
                playing.push_back(source);
            }
        }
        return playing;
    }

    // Every effect and additive music source still on the manager's object, playing or not.
    static std::size_t Sources(SoundManager* manager) {
        // Takes off the main music source, which MakeManager always adds. On an object without any
        // source the unsigned result would wrap round.
        return manager->GetGameObject()->GetComponents<engine::AudioSource>().size() - 1;
    }

    // The temporary stream is closed at the end of its statement, so the file is complete when
    // Write returns.
    void Write(const std::filesystem::path& path, const std::string& text) {
        const auto file = DataDir() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

// The music volume decides whether there are stored settings. If it is missing, both volumes start
// at 1, even when an effects volume is stored; if it is there, a missing effects volume reads as
// 0.
TEST_F(SoundManagerTest, VolumesComeFromTheStoreAndAreWrittenBackAtStart) {
    struct Case {
        const char* what;
        std::optional<float> storedMusic, storedEffects;
        float music, effects;
    };
    for (const Case& c : std::vector<Case>{{"first start", {}, {}, 1, 1},
                                           {"both stored", 0.3f, 0.5f, 0.3f, 0.5f},
                                           {"effects volume missing", 0.3f, {}, 0.3f, 0},
                                           {"only effects stored", {}, 0.5f, 1, 1}}) {
        SCOPED_TRACE(c.what);
        // Clears what the manager of the previous case wrote back, since that would count as
        // stored settings here.
        engine::PlayerPrefs::DeleteAll();
        if (c.storedMusic) {
            engine::PlayerPrefs::SetFloat(SoundManager::MUSIC_VOLUME_KEY, *c.storedMusic);
        }
        if (c.storedEffects) {
            engine::PlayerPrefs::SetFloat(SoundManager::AUDIO_VOLUME_KEY, *c.storedEffects);
        }
        ASSERT_TRUE(engine::PlayerPrefs::Save());

        SoundManager* manager = MakeManager();
        EXPECT_FLOAT_EQ(manager->musicVolume, c.music);
        EXPECT_FLOAT_EQ(manager->audioVolume, c.effects);
        EXPECT_FLOAT_EQ(manager->musicsSource->Volume, c.music);
        // Saved at once: a fresh read of the file has both.
        engine::PlayerPrefs::Open(DataDir() / "prefs.db");
        // These read the reopened store and not the manager's fields, so they show that the values
        // were saved, including those that were missing before.
        EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), c.music);
        EXPECT_FLOAT_EQ(SoundManager::GetAudioVolume(), c.effects);
        EXPECT_TRUE(engine::PlayerPrefs::HasKey(SoundManager::AUDIO_VOLUME_KEY));
        // The next case needs this manager gone, because a second one in the scene removes itself.
        // The frame lets the destruction take place.
        engine::Object::Destroy(manager->GetGameObject());
        RunFrames(1);
    }
}

// Uses one sound of each kind: main music, additive music and an effect. The main source takes its
// new volume within the command, the others when the next frame runs.
TEST_F(SoundManagerTest, VolumeCommandsAreStoredAndReachTheSourcesByTheNextFrame) {
    const auto extra = Clip(1);
    SoundManager* manager =
        MakeManager({Definition("Theme", {Clip(1)}, LOOP), Definition("Extra", {extra}, LOOP)},
                    {Definition("Hum", {Clip(1)}, LOOP)});
    SoundManagerStruct::PlayMusic("Theme", false);
    SoundManagerStruct::PlayMusic("Extra", true);
    SoundManagerStruct::PlaySound("Hum", 0, true);
    RunFrames(1);

    SoundManagerStruct::ChangeMusicVolume(0.25f);
    SoundManagerStruct::ChangeSoundVolume(0.5f);
    EXPECT_FLOAT_EQ(manager->musicsSource->Volume, 0.25f); // the main music at once
    RunFrames(1);
    for (auto* source : Playing(manager)) {
        // The clip tells the two apart: the additive music must follow the music volume and the
        // effect the sound volume.
        EXPECT_FLOAT_EQ(source->Volume, source->Clip == extra ? 0.25f : 0.5f);
    }
    // Makes sure the loop above really looked at both sources, as it would also pass with none.
    EXPECT_EQ(Playing(manager).size(), 2u);
    engine::PlayerPrefs::Open(DataDir() / "prefs.db");
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(SoundManager::GetAudioVolume(), 0.5f);
}

// The main music is compared by clip, not by whether it is playing. Asking for the same clip again
// does nothing, while another clip replaces it and also ends the additive musics.
TEST_F(SoundManagerTest, TheSameMainMusicIsLeftAloneEvenStoppedAndAnotherReplacesIt) {
    const auto menu = Clip(2);
    const auto game = Clip(2);
    SoundManager* manager =
        MakeManager({Definition("Menu", {menu}, LOOP), Definition("Game", {game}, LOOP),
                     Definition("Birds", {Clip(2)}, LOOP), Definition("Off", {game}, DISABLED)});
    SoundManagerStruct::PlayMusic("Menu", false);
    SoundManagerStruct::PlayMusic("Birds", true);
    EXPECT_EQ(manager->musicsSource->Clip, menu);
    EXPECT_TRUE(manager->musicsSource->IsPlaying());
    EXPECT_EQ(manager->AdditiveMusicCount(), 1u);

    // A disabled music plays nothing, as the main music or beside it, and stops nothing.
    SoundManagerStruct::PlayMusic("Off", false);
    SoundManagerStruct::PlayMusic("Off", true);
    EXPECT_EQ(manager->musicsSource->Clip, menu);
    EXPECT_EQ(manager->AdditiveMusicCount(), 1u);

    // An unknown main music changes nothing.
    SoundManagerStruct::PlayMusic("Nothing", false);
    EXPECT_EQ(CountLog("SoundManager: Music Nothing Not found"), 1);
    EXPECT_EQ(manager->AdditiveMusicCount(), 1u);
    EXPECT_EQ(manager->musicsSource->Clip, menu);

    manager->StopAll();
    EXPECT_FALSE(manager->musicsSource->IsPlaying());
    SoundManagerStruct::PlayMusic("Menu", false);
    EXPECT_FALSE(manager->musicsSource->IsPlaying()); // same clip: not restarted

    // StopAll has emptied the additive list, so "Birds" is started again to give the switch to
    // "Game" something to end.
    SoundManagerStruct::PlayMusic("Birds", true);
    SoundManagerStruct::PlayMusic("Game", false);
    EXPECT_EQ(manager->AdditiveMusicCount(), 0u);
    EXPECT_EQ(manager->musicsSource->Clip, game);
    EXPECT_TRUE(manager->musicsSource->IsPlaying());
    EXPECT_TRUE(manager->musicsSource->Loop);
}

// The flag at the end of PlaySound decides whether effects already playing are stopped first. The
// same effect can be added twice and then plays twice.
TEST_F(SoundManagerTest, ANonAdditiveEffectStopsTheOthersAndAnAdditiveOneJoinsThem) {
    SoundManager* manager = MakeManager({}, {Definition("A", {Clip(5)}), Definition("B", {Clip(5)}),
                                             Definition("Off", {Clip(5)}, DISABLED)});
    SoundManagerStruct::PlaySound("A", 0, true);
    SoundManagerStruct::PlaySound("A", 0, true);
    EXPECT_EQ(Playing(manager).size(), 2u);
    SoundManagerStruct::PlaySound("Off", 0, false); // disabled: ignored, nothing stopped
    EXPECT_EQ(Playing(manager).size(), 2u);
    SoundManagerStruct::PlaySound("B", 0, false);
    ASSERT_EQ(Playing(manager).size(), 1u);
    EXPECT_EQ(manager->EffectCount(), 1u);
    // "B" was started as a non-additive effect, but that does not keep later additive ones from
    // joining it.
    SoundManagerStruct::PlaySound("A", 0, true);
    EXPECT_EQ(Playing(manager).size(), 2u);
    EXPECT_TRUE(ErrorLines().empty());
}

// The finish callback is timed from the command and by the clip's length. "One" lasts 1 s and is
// delayed by 2 s, so its finish callback comes at 1 s, before its delay callback at 2 s and before
// it has sounded at all.
TEST_F(SoundManagerTest, FinishAndDelayCallbacksFollowTheClipAndTheDelay) {
    SoundManager* manager =
        MakeManager({Definition("Loop", {Clip(0.5)}, LOOP), Definition("Main", {Clip(1.5)}),
                     Definition("Beside", {Clip(0.5)})},
                    {Definition("One", {Clip(1)}), Definition("Hum", {Clip(0.5)}, LOOP)});
    std::optional<double> finished, delayed, loopFinished, mainFinished, besideFinished;
    // The clock may already have run, so all times are taken relative to this point.
    const double start = Runtime().RealtimeSinceStartup();
    auto now = [&] { return Runtime().RealtimeSinceStartup() - start; };
    SoundManagerStruct::PlaySound(
        "One", [&] { finished = now(); }, 2, [&] { delayed = now(); }, true);
    // This loop and the additive one below share a variable that must stay empty, so a finish
    // callback from either of them fails the test.
    SoundManagerStruct::PlaySound(
        "Hum", [&] { loopFinished = now(); }, 0, nullptr, true);
    SoundManagerStruct::PlayMusic(
        "Main", [&] { mainFinished = now(); }, false);
    SoundManagerStruct::PlayMusic(
        "Beside", [&] { besideFinished = now(); }, true);
    SoundManagerStruct::PlayMusic(
        "Loop", [&] { loopFinished = now(); }, true);

    RunSeconds(2.5);
    // Stops the test here if a callback has not come, because the checks below read the optionals'
    // values.
    ASSERT_TRUE(finished && delayed && mainFinished && besideFinished);
    EXPECT_NEAR(*finished, 1, 0.05);
    EXPECT_NEAR(*delayed, 2, 0.05);
    EXPECT_NEAR(*mainFinished, 1.5, 0.05);
    EXPECT_NEAR(*besideFinished, 0.5, 0.05);
    // The looping effect, the looping additive music and the delayed effect. "Main" plays on the
    // source that Playing leaves out, and "Beside" ended at 0.5 s.
    EXPECT_EQ(Playing(manager).size(), 3u); // the delayed one sounds from 2 s to 3 s
    RunSeconds(0.6);
    EXPECT_EQ(Playing(manager).size(), 2u);
    EXPECT_EQ(manager->EffectCount(), 1u); // swept
    RunSeconds(5);
    EXPECT_FALSE(loopFinished); // looping plays get no finish callback
    EXPECT_EQ(Playing(manager).size(), 2u);
}

// Stopping a sound ends its source at once but leaves its finish callback waiting. It fires when
// the clip would have ended, 1 s after the command, so code that waits for it is not left hanging.
TEST_F(SoundManagerTest, AFinishCallbackStillFiresWhenItsSoundWasStoppedEarly) {
    SoundManager* manager = MakeManager({}, {Definition("One", {Clip(1)})});
    int finished = 0;
    SoundManagerStruct::PlaySound(
        "One", [&] { ++finished; }, 0, nullptr, true);
    RunSeconds(0.2);
    SoundManagerStruct::StopSound("One");
    EXPECT_EQ(manager->EffectCount(), 0u);
    RunSeconds(1);
    EXPECT_EQ(finished, 1);
}

// The combo index picks a table entry, and the pitch is 2 to the power of (entry - 4) / 12. For
// entry 16 that is 2, for entry 4 it is 1. An index past the end is pulled back to the last entry
// and stored, so 9 becomes 2. A negative index or an empty table leaves both pitch and index
// alone.
TEST_F(SoundManagerTest, ComboEffectsFollowTheComboPitchFromTheFirstFrame) {
    SoundManager* manager =
        MakeManager({}, {Definition("Combo", {Clip(5)}, COMBO, std::pair(0.5f, 0.6f)),
                         Definition("Plain", {Clip(5)}, PLAIN, std::pair(0.5f, 0.6f))});
    struct Case {
        std::vector<float> table;
        int combo;
        std::optional<float> pitch; // none: the random pitch it started with stays
        int comboAfter;
    };
    for (const Case& c : std::vector<Case>{{{0, 4, 16}, 1, 1.0f, 1},
                                           {{0, 4, 16}, 2, 2.0f, 2},
                                           {{0, 4, 16}, 0, std::pow(2.0f, -4 / 12.0f), 0},
                                           {{0, 4, 16}, 9, 2.0f, 2},
                                           {{0, 4, 16}, -1, {}, -1},
                                           {{}, 0, {}, 0}}) {
        SCOPED_TRACE(c.combo);
        manager->comboPitches = c.table;
        manager->comboPitch = c.combo;
        // Not additive, so it also stops the two sounds of the previous case; "Plain" then joins
        // it, and exactly two are playing.
        SoundManagerStruct::PlaySound("Combo", 0, false);
        SoundManagerStruct::PlaySound("Plain", 0, true);
        const auto sources = Playing(manager);
        ASSERT_EQ(sources.size(), 2u);
        // Read before any frame has run, so this is still the random pitch the sound was started
        // with.
        const float started = sources[0]->Pitch;
        EXPECT_GE(started, 0.5f);
        EXPECT_LE(started, 0.6f);
        RunFrames(1);
        // Where the combo has no say, the pitch must be exactly the one it started with, not
        // merely one within the range.
        EXPECT_FLOAT_EQ(sources[0]->Pitch, c.pitch.value_or(started));
        EXPECT_GE(sources[1]->Pitch, 0.5f); // without the influence it keeps its random pitch
        EXPECT_LE(sources[1]->Pitch, 0.6f);
        EXPECT_EQ(manager->comboPitch, c.comboAfter);
    }
}

// StopSound looks for playing effects by clip and not by the name they were started under. A
// random definition could have played any of its clips, so all of them are stopped; another
// definition stands for its first clip.
TEST_F(SoundManagerTest, StopSoundStopsEveryClipOfARandomDefinitionAndTheFirstOfAnOther) {
    const auto a = Clip(5);
    const auto b = Clip(5);
    SoundManager* manager = MakeManager(
        {Definition("Theme", {a}, LOOP)},
        {Definition("Any", {a, b}, RANDOM), Definition("First", {a, b}), Definition("OnlyB", {b})});
    auto playBoth = [&] {
        SoundManagerStruct::PlaySound("First", 0, true); // clip a
        SoundManagerStruct::PlaySound("First", 0, true); // clip a again
        SoundManagerStruct::PlaySound("OnlyB", 0, true); // clip b
    };
    SoundManagerStruct::PlayMusic("Theme", false);

    playBoth();
    // Both plays of clip a end. Clip b goes on although it is second in the list of "First",
    // because this definition is not random.
    SoundManagerStruct::StopSound("First");
    ASSERT_EQ(Playing(manager).size(), 1u);
    EXPECT_EQ(Playing(manager)[0]->Clip, b);
    EXPECT_EQ(manager->EffectCount(), 1u);

    // Ends the clip b left from the first round, so the second round starts with no effects.
    SoundManagerStruct::StopSound("OnlyB");
    playBoth();
    // "Any" itself was never played, yet all three effects end, since they use its clips. "Theme"
    // also plays clip a but is music and goes on.
    SoundManagerStruct::StopSound("Any");
    EXPECT_TRUE(Playing(manager).empty());
    EXPECT_EQ(manager->EffectCount(), 0u);
    EXPECT_TRUE(manager->musicsSource->IsPlaying()); // music is never stopped by it

    SoundManagerStruct::StopSound("Ghost");
    EXPECT_EQ(CountLog("Sound Not Found: Ghost"), 1);
    EXPECT_TRUE(ErrorLines().empty());
}

// Commands carry no manager, so two listening managers would play each sound twice. The second
// must stay silent from the moment it is activated, even before the frame that removes it.
TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsPlaying) {
    SoundManager* first = MakeManager({}, {Definition("Hum", {Clip(5)}, LOOP)});
    SoundManagerStruct::PlaySound("Hum", 0, true);
    first->comboPitch = 1;

    SoundManager* second = MakeManager({}, {Definition("Hum", {Clip(5)}, LOOP)});
    // Turns false once the manager is destroyed, which a plain pointer could not show.
    const engine::Ref<SoundManager> secondRef(second);
    SoundManagerStruct::PlaySound("Hum", 0, true); // answered once, by the first
    // Has to be asked before the next frame, while the second manager's object can still be used.
    EXPECT_EQ(Sources(second), 0u);
    RunFrames(1);
    EXPECT_FALSE(secondRef);
    // Two sounds, one from each command; three would mean that the second manager had answered as
    // well.
    EXPECT_EQ(Playing(first).size(), 2u);
    EXPECT_EQ(first->comboPitch, 1);
    EXPECT_EQ(engine::FindObjectOfType<SoundManager>(), first);
}

TEST_F(SoundManagerTest, ADisabledManagerHearsNoCommandAndIsHeardOnceEnabledAgain) {
    SoundManager* manager = MakeManager({}, {Definition("Hum", {Clip(5)}, LOOP)});
    manager->SetEnabled(false);
    SoundManagerStruct::PlaySound("Hum", 0, true);
    EXPECT_EQ(manager->EffectCount(), 0u);
    manager->SetEnabled(true);
    SoundManagerStruct::PlaySound("Hum", 0, true);
    EXPECT_EQ(manager->EffectCount(), 1u); // registered once, not once per enable
}

// Short and long sounds are mixed so that both ways out are seen: sounds that ended by themselves
// and sounds that were stopped.
TEST_F(SoundManagerTest, StopAllStopsEveryKindAndNoStoppedSourceIsKept) {
    SoundManager* manager =
        MakeManager({Definition("Theme", {Clip(5)}, LOOP), Definition("Birds", {Clip(5)}, LOOP),
                     Definition("Sting", {Clip(0.2)})},
                    {Definition("Hum", {Clip(5)}, LOOP), Definition("Pop", {Clip(0.2)})});
    SoundManagerStruct::PlayMusic("Theme", false);
    SoundManagerStruct::PlayMusic("Birds", true);
    SoundManagerStruct::PlayMusic("Sting", true);
    SoundManagerStruct::PlaySound("Hum", 0, true);
    SoundManagerStruct::PlaySound("Pop", 0, true);
    // Two additive musics and two effects. "Theme" plays on the main source, which is not counted.
    EXPECT_EQ(Sources(manager), 4u);

    // Those that ended are swept away, source and all.
    RunSeconds(0.5);
    // "Sting" and "Pop" last 0.2 s and are gone by now, which leaves "Birds" and "Hum".
    EXPECT_EQ(manager->EffectCount() + manager->AdditiveMusicCount(), 2u);
    EXPECT_EQ(Sources(manager), 2u);

    manager->StopAll();
    EXPECT_TRUE(Playing(manager).empty());
    EXPECT_FALSE(manager->musicsSource->IsPlaying());
    // The manager's lists are empty as soon as StopAll returns, while the source components are
    // gone only after the next frame.
    EXPECT_EQ(manager->EffectCount() + manager->AdditiveMusicCount(), 0u);
    RunFrames(1);
    EXPECT_EQ(Sources(manager), 0u);
}

// A name is looked up in the manager's list first and then among the assets. What is found there
// is added to the list, so the next command does not go to the disk again.
TEST_F(SoundManagerTest, DefinitionsComeFromTheListsFirstAndLoadedOnesAreKept) {
    // Disabled, so the definition is loaded and kept without needing a clip to play. The music of
    // the same name lies in another folder and must not be picked up for an effect.
    Write("Audio/Effects/Pop.json",
          R"({"type": "SoundPropertyScriptable", "Audio": [], "Disable": true})");
    Write("Audio/Music/Pop.json", R"({"type": "SoundPropertyScriptable", "Disable": true})");
    SoundManager* manager = MakeManager({}, {Definition("Placed", {Clip(1)})});

    SoundManagerStruct::PlaySound("Placed", 0, true);
    EXPECT_EQ(manager->EffectCount(), 1u);
    EXPECT_TRUE(LogLines().empty()); // nothing searched on disk

    SoundManagerStruct::PlaySound("Pop", 0, true);
    // The loaded definition is appended after the placed one, so it is at index 1. The size is
    // asserted first because that index is read next.
    ASSERT_EQ(manager->newSfxs.size(), 2u);
    EXPECT_EQ(manager->newSfxs[1]->Name, "Pop");
    EXPECT_TRUE(manager->newMusics.empty()); // the music of the same name is another asset
    // With the files gone, a second search would fail and log an error, so a quiet second play
    // proves that the list was used.
    std::filesystem::remove_all(DataDir() / "assets");
    SoundManagerStruct::PlaySound("Pop", 0, true); // found in the list, not on disk
    EXPECT_EQ(manager->newSfxs.size(), 2u);
    EXPECT_TRUE(ErrorLines().empty());

    // A name that is not found is searched again each time.
    SoundManagerStruct::PlaySound("Nope", 0, true);
    SoundManagerStruct::PlaySound("Nope", 0, true);
    // A failed search is not remembered and adds nothing to the list, so each command logs its own
    // error.
    EXPECT_EQ(CountLog("SoundManager: Sound Nope Not found"), 2);
    EXPECT_EQ(ErrorLines().size(), 2u);
    EXPECT_EQ(manager->newSfxs.size(), 2u);
}

// Having no clip is reported as an error and ends the command early: nothing is started and
// neither callback is ever called, not even the one for the delay.
TEST_F(SoundManagerTest, ADefinitionWithoutAClipPlaysNothingAndSaysSo) {
    // An empty list, and a list whose one slot was left empty by code.
    SoundManager* manager = MakeManager({Definition("Silent", {}), Definition("Gap", {nullptr})},
                                        {Definition("Empty", {}), Definition("Hole", {nullptr})});
    int callbacks = 0;
    for (const char* name : {"Silent", "Gap"}) {
        SoundManagerStruct::PlayMusic(
            name, [&] { ++callbacks; }, false);
        SoundManagerStruct::PlayMusic(
            name, [&] { ++callbacks; }, true);
        EXPECT_EQ(CountLog(std::string("SoundManager: Music ") + name + " has no clip"), 2);
    }
    for (const char* name : {"Empty", "Hole"}) {
        SoundManagerStruct::PlaySound(
            name, [&] { ++callbacks; }, 0.1f, [&] { ++callbacks; }, false);
        EXPECT_EQ(CountLog(std::string("SoundManager: Sound ") + name + " has no clip"), 1);
    }
    // Well past the 0.1 s delay, so a callback that had been scheduled in spite of the error would
    // have fired by now.
    RunSeconds(1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(manager->EffectCount() + manager->AdditiveMusicCount(), 0u);
    // Two musics asked for twice each and two effects asked for once make six.
    EXPECT_EQ(ErrorLines().size(), 6u);
}

// A snapshot sets the group volumes within the command, without a frame. Names must match in case,
// and an unknown one logs a message and leaves the volumes as they are.
TEST_F(SoundManagerTest, SnapshotsSwitchTheMixerAtOnce) {
    const auto music = Mixer().AddGroup("Music");
    Mixer().AddSnapshot("Quiet", {{"Music", 0.2f}});
    MakeManager();
    SoundManagerStruct::ChangeSnapshot("Quiet");
    EXPECT_FLOAT_EQ(music->Volume, 0.2f);
    SoundManagerStruct::ChangeSnapshot("quiet");
    EXPECT_EQ(CountLog("SoundManager: mixer not found with this string - quiet"), 1);
    EXPECT_FLOAT_EQ(music->Volume, 0.2f);
}

// Follows one sound down to the samples. The clip's level, the effects volume and the group's
// volume multiply: 0.5 * 0.5 * 0.8 = 0.2.
TEST_F(SoundManagerTest, TheMixCarriesTheVolumesAndGroups) {
    const auto effects = Mixer().AddGroup("Effects");
    auto definition = Definition("Tone", {Clip(5, 0.5f)}, LOOP);
    definition->Group = effects;
    MakeManager({}, {definition});
    SoundManagerStruct::ChangeSoundVolume(0.5f);
    effects->Volume = 0.8f;
    auto& mix = Runtime().GetService<engine::AudioMix>();
    // Called before the frames are run, so that what they mix can be pulled afterwards.
    mix.KeepForPull();
    SoundManagerStruct::PlaySound("Tone", 0, true);
    RunFrames(3);
    // Buffered and Pull count frames, and a frame is two samples. The vector is cut to what Pull
    // really returned, so no unfilled zeros are left at the end.
    std::vector<float> frames(mix.Buffered() * 2);
    frames.resize(mix.Pull(frames.data(), frames.size() / 2) * 2);
    ASSERT_FALSE(frames.empty());
    EXPECT_FLOAT_EQ(frames.back(), 0.5f * 0.5f * 0.8f);
}

} // namespace

namespace {

// Plays random clips at random pitches through a fresh runtime and returns what the mix made.
std::vector<float> RenderRandomEffects(std::uint32_t seed) {
    // A runtime of its own for each call, with a simulated clock, so no state or real time from an
    // earlier call can change the result. It ends with the function, which returns nothing but the
    // samples.
    engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
    // Has to come before the first sound, because both the choice of clip and its pitch are
    // random.
    engine::Random::InitState(seed);
    engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("Test"));
    auto* object = engine::GameObject::Create("SoundManager");
    object->SetActive(false);
    auto* manager = object->AddComponent<SoundManager>();
    auto random = Definition("Any", {Clip(0.1, 0.1f), Clip(0.2, 0.2f), Clip(0.3, 0.3f)}, RANDOM,
                             std::pair(0.7f, 1.3f));
    manager->newSfxs = {random};
    object->SetActive(true);
    auto& mix = runtime.GetService<engine::AudioMix>();
    mix.KeepForPull();
    std::vector<float> rendered;
    for (int frame = 0; frame < 120; ++frame) {
        // Starts a sound on frames 0, 7, 14 and so on up to 119, which makes 18 plays. They
        // overlap, so a single different pick changes the rendered sum.
        if (frame % 7 == 0) {
            SoundManagerStruct::PlaySound("Any", 0, true);
        }
        runtime.RunFrame();
        // Emptied after each frame, which collects the whole run in order in rendered.
        std::vector<float> frames(mix.Buffered() * 2);
        frames.resize(mix.Pull(frames.data(), frames.size() / 2) * 2);
        rendered.insert(rendered.end(), frames.begin(), frames.end());
    }
    return rendered;
}

// Needs no fixture, since each render sets up everything it uses. The samples are compared
// exactly, and the different seed shows that the seed really has an influence on them.
TEST(SoundManagerSeed, TheSameSeedRendersTheSameSamples) {
    const auto first = RenderRandomEffects(11);
    EXPECT_EQ(RenderRandomEffects(11), first);
    EXPECT_NE(RenderRandomEffects(12), first);
}

} // namespace
