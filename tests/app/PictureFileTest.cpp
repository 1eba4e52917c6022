// A picture file of the application's screens, painted a band of rows at a time, holds exactly
// the pixels of the whole picture: the intro's smoothly scaled video frame, whole and faded, the
// menu's stretched sky, panels and texts, the map's world and a level's board, upright and
// turned.
#include "app/scenes/Scenes.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/VideoPlayer.hpp"
#include "platform/kit/LevelManager.hpp"
#include "render/Renderer.hpp"
#include "support/EngineTest.hpp"

#include <stb_image.h>
#include <string>
#include <utility>

namespace {

class PictureFileTest : public testing_support::EngineTest,
                        public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        engine::Screen::SetSize(GetParam().first, GetParam().second);
        engine::Screen::SetDpi(440);
        app::RegisterScenes();
    }

    engine::Scene Load(const std::string& name) {
        engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Single);
        EXPECT_TRUE(
            RunUntil([&] { return engine::SceneManager::GetSceneByName(name).IsLoaded(); }, 600))
            << name;
        RunFrames(10);
        return engine::SceneManager::GetSceneByName(name);
    }

    // The file `DrawPng` writes against the picture `Draw` makes of the same screen.
    void ExpectTheWholePicture(const std::string& what) {
        SCOPED_TRACE(what);
        const auto file = DataDir() / (what + ".png");
        ASSERT_TRUE(m_renderer.DrawPng(file));
        m_renderer.Draw();
        int width = 0, height = 0, channels = 0;
        stbi_uc* read = stbi_load(file.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(width, m_renderer.Width());
        ASSERT_EQ(height, m_renderer.Height());
        long differing = 0;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = m_renderer.Pixels() + y * m_renderer.Pitch();
            for (int x = 0; x < width * 4; ++x) {
                differing += read[(y * width) * 4 + x] != row[x];
            }
        }
        stbi_image_free(read);
        EXPECT_EQ(differing, 0) << " of the file's bytes differ from the whole picture's";
    }

    render::Renderer m_renderer;
};

TEST_P(PictureFileTest, HoldsThePixelsOfTheWholePicture) {
    const bool landscape = GetParam().first > GetParam().second;
    engine::Scene intro = Load("Vinheta");
    ExpectTheWholePicture("intro");
    engine::GameObject* video =
        intro.FindGameObject(landscape ? "VideoPlayerHorizontal" : "VideoPlayerVertical");
    ASSERT_NE(video, nullptr);
    video->GetComponent<engine::VideoPlayer>()->TargetCameraAlpha = 0.4f;
    ExpectTheWholePicture("intro-faded");

    Load("main");
    ExpectTheWholePicture("menu");
    engine::Scene game = Load("game");
    ExpectTheWholePicture("map");
    game.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>()->PrepareLevel(1);
    RunFrames(2);
    ExpectTheWholePicture("level");
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureFileTest,
                         ::testing::Values(std::pair{1080, 2340}, std::pair{2340, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
