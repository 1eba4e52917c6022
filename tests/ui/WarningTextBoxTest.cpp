/*
 * Checks that a warning box shows a localized line for a given time, hides it again, and keeps one
 * box registered as the static instance. AddBox builds a box whose text sits on a hidden child;
 * ShowText reveals that child, and the tests advance time to see when it is hidden.
 */
#include "ui/WarningTextBox.hpp"

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "platform/kit/LocalizedText.hpp"
#include "support/EngineTest.hpp"

namespace {

class WarningTextBoxTest : public testing_support::EngineTest {
protected:
    WarningTextBoxTest() : scene(MakeScene()) {}

    // A box with its text on a hidden child, as the scenes build it.
    WarningTextBox* AddBox(const char* name) {
        engine::GameObject* object = scene.CreateUiObject(name);
        auto* box = object->AddComponent<WarningTextBox>();
        engine::GameObject* child = scene.CreateUiObject("Text", object->GetTransform());
        child->AddComponent<engine::Text>();
        box->text = child->AddComponent<kit::LocalizedText>();
        child->SetActive(false);
        return box;
    }

    // Visibility is the active flag of the text's child object; the box object itself is not
    // looked at.
    static bool Shown(const WarningTextBox& box) { return box.text->GetGameObject()->ActiveSelf(); }
    static std::string Shows(const WarningTextBox& box) {
        return box.text->GetGameObject()->GetComponent<engine::Text>()->GetText();
    }

    engine::Scene scene;
};

TEST_F(WarningTextBoxTest, ASecondCallReplacesTheLineAndRestartsTheDelay) {
    WarningTextBox* box = AddBox("Warning");
    box->ShowText(kit::LocalizedText::NOT_ENOUGH_LIVES, 3);
    EXPECT_TRUE(Shown(*box));
    EXPECT_EQ(Shows(*box), "Sem vidas suficientes!");

    RunSeconds(1);
    box->ShowText(kit::LocalizedText::NOT_ENOUGH_GEMS, 3);
    EXPECT_EQ(Shows(*box), "Gemas insuficientes!");
    // Now at 3.5 s: past the first call's end at 3 s, but before the second's at 1 + 3 = 4 s. The
    // next 0.6 s reach 4.1 s.
    RunSeconds(2.5);
    EXPECT_TRUE(Shown(*box)) << "the first call's hide was cancelled";
    RunSeconds(0.6);
    EXPECT_FALSE(Shown(*box));
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(WarningTextBoxTest, ZeroTimeHidesOnTheNextFrame) {
    WarningTextBox* box = AddBox("Warning");
    box->ShowText(kit::LocalizedText::LEVEL_LOCKED, 0);
    EXPECT_TRUE(Shown(*box));
    RunFrames(1);
    EXPECT_FALSE(Shown(*box));
}

TEST_F(WarningTextBoxTest, ABoxWithoutItsTextWritesOneLineWithItsName) {
    WarningTextBox* box = AddBox("Warning");
    box->text = nullptr;
    box->ShowText(kit::LocalizedText::NOT_ENOUGH_LIVES, 1);
    // Runs past the 1 s delay, so a second error from the hiding step would show up too.
    RunSeconds(1.1);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"WarningTextBox: no text to show on Warning"});
}

TEST_F(WarningTextBoxTest, TheFirstLiveBoxStaysRegisteredUntilItIsDestroyed) {
    WarningTextBox* first = AddBox("First");
    AddBox("Second");
    EXPECT_EQ(WarningTextBox::instance.Get(), first);

    engine::Object::Destroy(first->GetGameObject());
    RunFrames(1);
    // Second is alive but does not take over; the place stays empty until another box is made.
    EXPECT_FALSE(WarningTextBox::instance);
    WarningTextBox* third = AddBox("Third");
    EXPECT_EQ(WarningTextBox::instance.Get(), third) << "a destroyed box counts as none";
}

} // namespace
