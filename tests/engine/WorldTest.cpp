// The engine's pieces of the world: which camera shows it, and the shapes drawn in code.
#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Shapes.hpp"
#include "support/EngineTest.hpp"

namespace {

class WorldTest : public testing_support::EngineTest {};

// Showing is asked straight after each change, without a frame in between, so it has to follow
// depth, active state and enabled state at the moment of the call. Both cameras start with equal
// depth, which lets the first one win.
TEST_F(WorldTest, TheShowingCameraIsTheEnabledOneWithTheHighestDepthTheFirstAmongEquals) {
    EXPECT_EQ(engine::Camera::Showing(), nullptr);
    engine::Scene scene = MakeScene();
    auto* first = scene.CreateGameObject("First")->AddComponent<engine::Camera>();
    auto* second = scene.CreateGameObject("Second")->AddComponent<engine::Camera>();
    RunFrames(1);
    EXPECT_EQ(engine::Camera::Showing(), first);
    second->Depth = 2;
    EXPECT_EQ(engine::Camera::Showing(), second);
    second->GetGameObject()->SetActive(false);
    EXPECT_EQ(engine::Camera::Showing(), first);
    first->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Showing(), nullptr);
}

TEST_F(WorldTest, ShapesAreWhiteWithTheirOutlineInTheAlpha) {
    const auto alphaAt = [](const engine::Texture& texture, int column, int row) {
        // Pixels holds four bytes for each pixel, row after row from the top, with alpha last. The
        // cast comes first so that the index is computed in std::size_t.
        return texture.Pixels[(static_cast<std::size_t>(row) * texture.Width + column) * 4 + 3];
    };
    const auto disc = engine::Shapes::Disc(16);
    // The corner is white although its alpha is 0; the outline is in the alpha alone.
    EXPECT_EQ(disc->Pixels[0], 255);
    EXPECT_EQ(alphaAt(*disc, 8, 8), 255);
    EXPECT_EQ(alphaAt(*disc, 0, 0), 0);
    const auto star = engine::Shapes::Star(32);
    EXPECT_EQ(alphaAt(*star, 16, 5), 255) << "the top point";
    EXPECT_EQ(alphaAt(*star, 16, 29), 0) << "between the two lower points";
    EXPECT_EQ(alphaAt(*star, 16, 16), 255);

    // The first colour belongs to the bottom row and the second to the top. Halfway, 0.5 * 255 =
    // 127.5 rounds to 128, and the alpha 0.75 * 255 = 191.25 to 191.
    const auto gradient = engine::Shapes::Gradient(3, {1, 0, 0, 1}, {0, 0, 1, 0.5f});
    const auto colour = [&](int row) {
        const std::uint8_t* at = &gradient->Pixels[static_cast<std::size_t>(row) * 2 * 4];
        return std::vector<int>{at[0], at[1], at[2], at[3]};
    };
    EXPECT_EQ(colour(2), (std::vector<int>{255, 0, 0, 255})) << "the bottom row";
    EXPECT_EQ(colour(0), (std::vector<int>{0, 0, 255, 128})) << "the top row";
    EXPECT_EQ(colour(1), (std::vector<int>{128, 0, 128, 191}));
}

// Scenes that draw the same shape share one texture while any of them holds it.
TEST_F(WorldTest, AShapeStillHeldIsHandedOutAgainAndALetGoOneDrawnAnew) {
    auto disc = engine::Shapes::Disc(16);
    EXPECT_EQ(engine::Shapes::Disc(16), disc);
    EXPECT_NE(engine::Shapes::Disc(8), disc) << "another size";
    EXPECT_NE(engine::Shapes::Glow(16), disc) << "another shape";
    // Compared in place of the pointer, since a new texture could be given the address of the
    // freed one.
    const std::uint64_t revision = disc->Revision();
    disc.reset();
    EXPECT_NE(engine::Shapes::Disc(16)->Revision(), revision);
}

} // namespace
