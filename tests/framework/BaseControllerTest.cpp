/*
 * Checks how a record travels to the controller of a scene. Show puts the record in the shared
 * store and asks for the scene; the load completes in a later frame, and the new controller then
 * reads the store and passes the record to Initialize. If the scene is already open, an additive
 * Show calls Initialize on the existing controller instead of loading a copy. The tests run frames
 * between steps to choose whether a load is still pending or done.
 */
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/core/BaseDataController.hpp"
#include "framework/core/DataController.hpp"
#include "framework/core/DontDestroyOnLoad.hpp"
#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// A default Note has empty text, which is how the tests recognise that nothing was stored.
struct Note {
    std::string text;
};

class NoteController : public BaseDataController<Note> {
public:
    // Keeps the text from each Initialize in order, so a test can tell a second call on one
    // controller from a new controller.
    std::vector<std::string> received;
    void Initialize(Note note) override { received.push_back(note.text); }
};

class BaseControllerTest : public testing_support::EngineTest {
protected:
    BaseControllerTest() {
        // The function passed in runs on each load of the scene, so loading "Notes" twice gives
        // two separate controllers.
        engine::SceneManager::RegisterScene("Notes", [](engine::Scene& scene) {
            scene.CreateGameObject("controller")->AddComponent<NoteController>();
        });
        engine::SceneManager::RegisterScene("Other", [](engine::Scene& scene) {
            scene.CreateGameObject("kept")->AddComponent<DontDestroyOnLoad>();
            scene.CreateGameObject("dropped");
        });
    }

    static void ShowNote(std::string text,
                         engine::LoadSceneMode mode = engine::LoadSceneMode::Additive,
                         bool ignoreDuplicates = false) {
        BaseDataController<Note>::Show(Note{std::move(text)}, "Notes", mode, ignoreDuplicates);
    }

    // Looks at root objects of the scenes that are loaded now. A scene still loading adds nothing,
    // so an empty result right after Show is expected.
    static std::vector<NoteController*> Controllers() {
        std::vector<NoteController*> found;
        for (const auto& scene : engine::SceneManager::GetScenes()) {
            for (auto* root : scene.GetRootGameObjects()) {
                if (auto* controller = root->GetComponent<NoteController>()) {
                    found.push_back(controller);
                }
            }
        }
        return found;
    }
};

TEST_F(BaseControllerTest, OpeningASceneHandsItsControllerTheRecord) {
    ShowNote("first");
    EXPECT_TRUE(Controllers().empty());
    RunFrames(1);
    ASSERT_EQ(Controllers().size(), 1u);
    EXPECT_THAT(Controllers()[0]->received, ElementsAre("first"));
}

TEST_F(BaseControllerTest, ShowOnAnOpenSceneReinitialisesItsControllerWithoutLoading) {
    ShowNote("first");
    RunFrames(1);
    // Returns true for an open scene but hands over no record: the list checked below has no entry
    // for this call.
    EXPECT_TRUE(BaseController::Show("Notes", engine::LoadSceneMode::Additive, false));
    ShowNote("second");
    RunFrames(2);
    ASSERT_EQ(Controllers().size(), 1u);
    EXPECT_THAT(Controllers()[0]->received, ElementsAre("first", "second"));
    EXPECT_EQ(Vantrel::DataController::Get<Note>().text, "second");
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
}

// Both calls come before a frame has run, so neither finds an open scene and both start a load.
TEST_F(BaseControllerTest, GuardDoesNotSeeALoadInFlight) {
    ShowNote("first");
    ShowNote("second");
    RunFrames(2);
    ASSERT_EQ(Controllers().size(), 2u);
    // The record was replaced before the first controller was created.
    EXPECT_THAT(Controllers()[0]->received, ElementsAre("second"));
    EXPECT_THAT(Controllers()[1]->received, ElementsAre("second"));
}

TEST_F(BaseControllerTest, SingleModeAndIgnoredDuplicatesBypassTheGuard) {
    ShowNote("first");
    RunFrames(1);
    // A Ref turns false when its object is destroyed, which lets the test check for that after the
    // Single load below. A raw pointer would dangle.
    engine::Ref<NoteController> original = Controllers()[0];

    ShowNote("copy", engine::LoadSceneMode::Additive, true);
    RunFrames(1);
    EXPECT_EQ(Controllers().size(), 2u);
    EXPECT_THAT(original->received, ElementsAre("first")) << "the open copy is left alone";

    // Single mode loads a new copy although the scene is open, and both earlier copies go away
    // with it.
    ShowNote("reload", engine::LoadSceneMode::Single);
    RunFrames(1);
    EXPECT_FALSE(original);
    ASSERT_EQ(Controllers().size(), 1u);
    EXPECT_THAT(Controllers()[0]->received, ElementsAre("reload"));
}

TEST_F(BaseControllerTest, EmptyNameLoadsNothingButStoresTheRecord) {
    EXPECT_FALSE(BaseController::Show("", engine::LoadSceneMode::Additive, false));
    BaseDataController<Note>::Show(Note{"kept"}, "", engine::LoadSceneMode::Additive, false);
    RunFrames(1);
    EXPECT_EQ(engine::SceneManager::SceneCount(), 0);
    EXPECT_EQ(Vantrel::DataController::Get<Note>().text, "kept");
    EXPECT_EQ(CountErrors(), 0);
}

// The first check needs a store without a Note, so no record may be left over from another test.
TEST_F(BaseControllerTest, SceneOpenedDirectlyGetsTheStoredOrTheDefaultRecord) {
    engine::SceneManager::LoadSceneAsync("Notes", engine::LoadSceneMode::Additive);
    RunFrames(1);
    EXPECT_THAT(Controllers()[0]->received, ElementsAre(""));
    Vantrel::DataController::Add(Note{"stored"});
    engine::SceneManager::LoadSceneAsync("Notes", engine::LoadSceneMode::Single);
    RunFrames(1);
    EXPECT_THAT(Controllers()[0]->received, ElementsAre("stored"));
}

TEST_F(BaseControllerTest, HideUnloadsOnlyALoadedScene) {
    BaseController::Hide("Notes");
    BaseController::Hide("");
    ShowNote("first");
    BaseController::Hide("Notes"); // still loading: not loaded yet, so nothing to hide
    RunFrames(2);
    EXPECT_EQ(Controllers().size(), 1u);
    // The second call comes while the first unload is pending, and must neither fail nor log an
    // error.
    BaseController::Hide("Notes");
    BaseController::Hide("Notes");
    RunFrames(2);
    EXPECT_TRUE(Controllers().empty());
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(BaseControllerTest, DontDestroyOnLoadKeepsItsObjectAcrossSceneChanges) {
    // Once this scene has run, its "kept" object belongs to a separate scene named
    // "DontDestroyOnLoad", which the following Single load leaves in place.
    engine::SceneManager::LoadSceneAsync("Other", engine::LoadSceneMode::Single);
    RunFrames(1);
    ShowNote("replace", engine::LoadSceneMode::Single);
    RunFrames(1);
    auto* kept = engine::FindObjectOfType<DontDestroyOnLoad>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetGameObject()->GetScene().GetName(), "DontDestroyOnLoad");
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("Other").IsValid());
}

} // namespace

namespace {

// Uses the same record type as NoteController, so both read the same stored Note and can be told
// apart just by their own type.
class OtherNoteController : public BaseDataController<Note> {
public:
    std::vector<std::string> received;
    void Initialize(Note note) override { received.push_back(note.text); }
};

// Both loads are pending when "other" replaces "first" in the store, so both controllers start
// with "other". The later Show finds "MoreNotes" open and must pick the controller in that scene,
// not just one that accepts a Note. No frame runs after it, so Initialize has to be called within
// Show.
TEST_F(BaseControllerTest, ReshowReachesTheControllerOfTheNamedScene) {
    engine::SceneManager::RegisterScene("MoreNotes", [](engine::Scene& scene) {
        scene.CreateGameObject("controller")->AddComponent<OtherNoteController>();
    });
    ShowNote("first");
    BaseDataController<Note>::Show(Note{"other"}, "MoreNotes", engine::LoadSceneMode::Additive,
                                   false);
    RunFrames(2);
    BaseDataController<Note>::Show(Note{"again"}, "MoreNotes", engine::LoadSceneMode::Additive,
                                   false);
    EXPECT_THAT(engine::FindObjectOfType<OtherNoteController>()->received,
                ElementsAre("other", "again"));
    EXPECT_THAT(Controllers()[0]->received, ElementsAre("other"))
        << "the first scene's controller read the store when it was created, and nothing since";
}

} // namespace
