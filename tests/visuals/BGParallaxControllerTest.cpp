/*
 * Checks which background is left switched on after a controller is given a level number. The
 * fixture builds a controller with a chosen number of child objects, and Shown turns their active
 * flags back into indices, so a test compares the whole set and not just the expected one. The
 * tests go from the band table to lists that are too short or have a gap, and last to a level
 * manager that drives the controller through its state changes.
 */
#include "visuals/BGParallaxController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "platform/kit/LevelManager.hpp"
#include "support/EngineTest.hpp"

#include <string>
#include <vector>

namespace {

class BGParallaxControllerTest : public testing_support::EngineTest {
protected:
    BGParallaxController* MakeController(int backgrounds) {
        engine::Scene scene = MakeScene();
        engine::GameObject* root = scene.CreateGameObject("Backgrounds");
        auto* controller = root->AddComponent<BGParallaxController>();
        for (int i = 0; i < backgrounds; ++i) {
            controller->Backgrounds.emplace_back(
                scene.CreateGameObject("Background " + std::to_string(i), root->GetTransform()));
        }
        return controller;
    }

    // The indices of the backgrounds shown.
    static std::vector<int> Shown(const BGParallaxController& controller) {
        std::vector<int> shown;
        for (std::size_t i = 0; i < controller.Backgrounds.size(); ++i) {
            // ActiveSelf reads the object's own flag, whatever the parent's state. An emptied slot
            // counts as not shown.
            if (controller.Backgrounds[i] && controller.Backgrounds[i]->ActiveSelf()) {
                shown.push_back(static_cast<int>(i));
            }
        }
        return shown;
    }

    static void ShowAll(BGParallaxController& controller) {
        for (auto& background : controller.Backgrounds) {
            if (background) {
                background->SetActive(true);
            }
        }
    }
};

TEST_F(BGParallaxControllerTest, EachLevelShowsOnlyTheBackgroundOfItsBand) {
    BGParallaxController* controller = MakeController(16);
    // Single precision over 14.28 makes some bands fifteen levels wide.
    const struct {
        // From level 1 up the bands match level / 14.28 rounded down: 57 / 14.28 is 3.99, so band
        // 3, and 58 / 14.28 is 4.06, so band 4. Level 0 and below have no band.
        int level;
        int band; // -1: none shown
    } cases[] = {
        {-14, -1}, {-1, -1},  {0, -1},   {1, 0},    {14, 0},   {15, 1},   {28, 1},
        {29, 2},   {42, 2},   {43, 3},   {57, 3},   {58, 4},   {71, 4},   {72, 5},
        {85, 5},   {86, 6},   {99, 6},   {100, 7},  {114, 7},  {115, 8},  {128, 8},
        {129, 9},  {142, 9},  {143, 10}, {157, 10}, {158, 11}, {171, 11}, {172, 12},
        {185, 12}, {186, 13}, {199, 13}, {200, 14}, {214, 14}, {215, 15}, {1000, -1},
    };
    for (const auto& [level, band] : cases) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Level 1000 does have a band, 70, but it lies past the sixteen backgrounds, so its row
        // says -1 for what is shown.
        EXPECT_EQ(BGParallaxController::BandIndex(level), level == 1000 ? 70 : band);
        // Every element is set on every call, also one that something else switched on.
        ShowAll(*controller);
        controller->ActivateBackGround(level);
        EXPECT_EQ(Shown(*controller), band < 0 ? std::vector<int>{} : std::vector<int>{band});
    }
}

TEST_F(BGParallaxControllerTest, ABandPastTheLastBackgroundHidesThemAll) {
    BGParallaxController* controller = MakeController(7);
    // Band 6 is the last of the seven backgrounds; level 100 is the first of band 7, which has
    // none.
    controller->ActivateBackGround(99);
    EXPECT_EQ(Shown(*controller), std::vector<int>{6});
    controller->ActivateBackGround(100);
    EXPECT_EQ(Shown(*controller), std::vector<int>{});
}

TEST_F(BGParallaxControllerTest, AnEmptyElementIsPassedOver) {
    BGParallaxController* controller = MakeController(3);
    controller->Backgrounds[1] = nullptr;
    // Level 20 is in band 1, the emptied slot: the call must get past it and still hide the other
    // two.
    controller->ActivateBackGround(20);
    EXPECT_EQ(Shown(*controller), std::vector<int>{});
    controller->ActivateBackGround(29);
    EXPECT_EQ(Shown(*controller), std::vector<int>{2});
}

TEST_F(BGParallaxControllerTest, TheLevelManagerChangesTheBackgroundOnlyWhenItPreparesALevel) {
    BGParallaxController* controller = MakeController(8);
    auto* levelManager = controller->GetGameObject()
                             ->GetScene()
                             .CreateGameObject("LevelManager")
                             ->AddComponent<kit::LevelManager>();
    levelManager->bgParallaxController = controller;

    levelManager->PrepareLevel(58);
    EXPECT_EQ(Shown(*controller), std::vector<int>{4});
    // Level 1 belongs to band 0, so a state change that refreshed the background would show 0 in
    // place of 4.
    levelManager->currentLevel = 1;
    for (kit::GameState state : {kit::GameState::Playing, kit::GameState::Win,
                                 kit::GameState::GameOver, kit::GameState::Map}) {
        levelManager->SetGameStatus(state);
        EXPECT_EQ(Shown(*controller), std::vector<int>{4});
    }
    levelManager->SetGameStatus(kit::GameState::PrepareGame);
    EXPECT_EQ(Shown(*controller), std::vector<int>{0});
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
