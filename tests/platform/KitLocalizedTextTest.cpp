/*
 * Checks that a localized label writes the line of its id into the text component on the same
 * object. The fixture starts with the object inactive, so nothing is read until a test calls
 * SetActive. After that a SetId shows in the text at once, without running a frame, and an id that
 * has no line empties the text and logs an error.
 */
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "platform/kit/LocalizedText.hpp"
#include "support/EngineTest.hpp"

namespace {

class KitLocalizedTextTest : public testing_support::EngineTest {
protected:
    KitLocalizedTextTest() {
        engine::Scene scene = MakeScene();
        object = scene.CreateUiObject("Warning");
        object->SetActive(false);
        text = object->AddComponent<engine::Text>();
        label = object->AddComponent<kit::LocalizedText>();
    }

    engine::GameObject* object;
    engine::Text* text;
    kit::LocalizedText* label;
};

TEST_F(KitLocalizedTextTest, ShowsTheLineOfItsIdWhenItBecomesActiveAndWhenTheIdChanges) {
    label->SetId(kit::LocalizedText::LEVEL_LOCKED);
    EXPECT_EQ(text->GetText(), "") << "an inactive label reads its id only when it turns active";
    object->SetActive(true);
    EXPECT_EQ(text->GetText(), "Nível bloqueado");

    label->SetId(kit::LocalizedText::NOT_ENOUGH_GEMS);
    EXPECT_EQ(text->GetText(), "Gemas insuficientes!");
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(KitLocalizedTextTest, UnknownIdShowsAnEmptyTextWithOneErrorLine) {
    object->SetActive(true);
    EXPECT_EQ(CountErrors(), 0) << "a label not yet given an id is quiet";
    label->SetId(kit::LocalizedText::NOT_ENOUGH_LIVES);
    ASSERT_EQ(text->GetText(), "Sem vidas suficientes!");

    // A valid line is already showing here, so an empty text proves that the old line was cleared.
    // The single error has to name both the id and the object.
    label->SetId(999);
    EXPECT_EQ(text->GetText(), "");
    ASSERT_EQ(CountErrors(), 1);
    EXPECT_NE(ErrorLines()[0].find("999"), std::string::npos);
    EXPECT_NE(ErrorLines()[0].find("Warning"), std::string::npos);
}

} // namespace
