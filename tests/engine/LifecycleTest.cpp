/*
 * Drives the engine one frame at a time and checks the exact order in which component hooks run.
 * Probe components append "tag:hook" entries to a journal owned by the fixture, so one vector
 * shows the order across several objects. A typical test builds objects, calls RunFrames, compares
 * the journal, then changes a flag or destroys something and compares again. AddProbe sets the tag
 * after AddComponent has returned, so an entry with an empty tag shows that the hook ran inside
 * AddComponent. The last two tests call Run on the runtime instead and check why it stopped.
 */
#include "engine/Application.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// Records every hook it receives, tagged with its name, into a shared journal.
class Probe : public engine::Component {
public:
    explicit Probe(std::vector<std::string>* journal) : m_journal(journal) {}

    std::string tag;
    int updates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        // Later updates are counted but not noted, so the expected journal does not depend on how
        // many frames a test runs.
        if (updates == 1) {
            Note("Update");
        }
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { m_journal->push_back(tag + ":" + hook); }
    std::vector<std::string>* m_journal;
};

class LifecycleTest : public testing_support::EngineTest {
protected:
    // The probe keeps a pointer to the fixture's journal, so it may write there for as long as the
    // fixture lives.
    Probe* AddProbe(engine::GameObject* object, std::string tag) {
        auto* probe = object->AddComponent<Probe>(&journal);
        probe->tag = std::move(tag);
        return probe;
    }
    std::vector<std::string> journal;
};

TEST_F(LifecycleTest, LoadedSceneAwakensEverythingBeforeAnyStart) {
    engine::SceneManager::RegisterScene("Level", [this](engine::Scene& scene) {
        // Tags are set after AddComponent, so a hook during building would show an empty tag.
        AddProbe(scene.CreateGameObject("a"), "a");
        AddProbe(scene.CreateGameObject("b"), "b");
    });
    engine::SceneManager::LoadSceneAsync("Level", engine::LoadSceneMode::Single);
    // One frame covers the load, the first Start and the first Update.
    RunFrames(1);
    EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "a:Start",
                                     "b:Start", "a:Update", "b:Update"));
}

TEST_F(LifecycleTest, ObjectCreatedAtRunTimeAwakensInsideTheCall) {
    MakeScene();
    auto* object = engine::GameObject::Create("made");
    auto* probe = object->AddComponent<Probe>(&journal);
    // Both hooks ran before AddComponent returned, while Start is still to come with the next
    // frame.
    EXPECT_THAT(journal, ElementsAre(":Awake", ":OnEnable"));
    EXPECT_EQ(probe->updates, 0);
    RunFrames(1);
    EXPECT_EQ(probe->updates, 1);
}

TEST_F(LifecycleTest, DisabledComponentAwakensButStartsOnlyWhenEnabled) {
    auto scene = MakeScene();
    auto* object = scene.CreateGameObject("host");
    // Deactivating first holds Awake back, which leaves time to set the tag and clear the enabled
    // flag.
    object->SetActive(false);
    auto* probe = AddProbe(object, "p");
    probe->SetEnabled(false);
    EXPECT_TRUE(journal.empty()) << "an inactive object gets no hooks";
    object->SetActive(true);
    RunFrames(2);
    // Activating the object brings Awake even to a disabled component, but two frames pass without
    // OnEnable or Start.
    EXPECT_THAT(journal, ElementsAre("p:Awake"));
    probe->SetEnabled(true);
    RunFrames(1);
    EXPECT_THAT(journal, ElementsAre("p:Awake", "p:OnEnable", "p:Start", "p:Update"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsChildrenButKeepsTheirFlags) {
    auto scene = MakeScene();
    auto* parent = scene.CreateGameObject("parent");
    auto* child = scene.CreateGameObject("child", parent->GetTransform());
    AddProbe(child, "child");
    RunFrames(1);
    journal.clear();
    parent->SetActive(false);
    EXPECT_THAT(journal, ElementsAre("child:OnDisable"));
    // The child's own flag stays true. Only the state combined with its parent turns false, which
    // is why reactivating the parent is enough to enable the child again.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("child:OnDisable", "child:OnEnable"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto scene = MakeScene();
    auto* object = scene.CreateGameObject("doomed");
    AddProbe(object, "p");
    AddProbe(scene.CreateGameObject("child", object->GetTransform()), "child");
    // A Ref turns false once its object is gone, which a raw pointer could not show.
    engine::Ref<engine::GameObject> ref(object);
    RunFrames(1);
    journal.clear();

    engine::Object::Destroy(object);
    EXPECT_TRUE(ref) << "alive until the end of the frame";
    RunFrames(1);
    EXPECT_FALSE(ref);
    // Both OnDisable calls come before the first OnDestroy, parent before child in each pair. An
    // Update in this frame would not appear, since each probe has already noted its first.
    EXPECT_THAT(journal,
                ElementsAre("p:OnDisable", "child:OnDisable", "p:OnDestroy", "child:OnDestroy"));
    EXPECT_TRUE(scene.GetRootGameObjects().empty());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    auto scene = MakeScene();
    auto* object = scene.CreateGameObject("host");
    engine::Ref<Probe> probe = AddProbe(object, "p");
    engine::Object::Destroy(probe.Get());
    // A second request in the same frame must have no effect: the journal below holds one
    // OnDisable and one OnDestroy.
    engine::Object::Destroy(probe.Get());
    RunFrames(1);
    EXPECT_FALSE(probe);
    // Awake ran before the tag was set; the destroy waits for the end of the frame.
    EXPECT_THAT(journal, ElementsAre(":Awake", ":OnEnable", "p:Start", "p:Update", "p:OnDisable",
                                     "p:OnDestroy"));
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
}

TEST_F(LifecycleTest, QuitStopsTheLoopAtTheEndOfTheFrame) {
    auto scene = MakeScene();
    struct Quitter : engine::Component {
        int updates = 0;
        void Update() override {
            if (++updates == 3) {
                engine::Application::Quit();
            }
        }
    };
    auto* quitter = scene.CreateGameObject("q")->AddComponent<Quitter>();
    // The limit is far longer than three updates take, so Quit has to be what ends the run.
    EXPECT_EQ(Runtime().Run(100.0), engine::Runtime::StopReason::Quit);
    EXPECT_EQ(quitter->updates, 3);
}

TEST_F(LifecycleTest, RunEndsWhenNoSceneIsLeftOrTimeRunsOut) {
    EXPECT_EQ(Runtime().Run(1.0), engine::Runtime::StopReason::NoScenes);
    MakeScene();
    EXPECT_EQ(Runtime().Run(1.0), engine::Runtime::StopReason::TimedOut);
    // The run may overshoot by up to a sixtieth of a second plus rounding. The earlier run without
    // scenes must have added next to nothing.
    EXPECT_NEAR(Runtime().RealtimeSinceStartup(), 1.0, 1.0 / 60 + 1e-9);
}

} // namespace
