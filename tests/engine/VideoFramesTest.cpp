// Video clips with pictures: a sprite sheet split into frames spread over the clip's length,
// the player's picture for its time, and sheets that cannot be used.
#include "engine/GameObject.hpp"
#include "engine/Resources.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

#include <fstream>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace {

// Frame i of the test sheets is filled with red 10 * (i + 1).
std::uint8_t RedOf(int frame) {
    return static_cast<std::uint8_t>(10 * (frame + 1));
}

class VideoFramesTest : public testing_support::EngineTest {
protected:
    VideoFramesTest() : m_previousRoot(engine::Resources::Root()) {
        std::filesystem::create_directories(DataDir() / "Video");
        engine::Resources::SetRoot(DataDir());
    }
    ~VideoFramesTest() override { engine::Resources::SetRoot(m_previousRoot); }

    // A sheet of `count` frames of 3 x 2 pixels in `columns` columns, rows from the top.
    void WriteSheet(const std::string& name, int count, int columns) {
        const int rows = (count + columns - 1) / columns;
        const int width = 3 * columns;
        const int height = 2 * rows;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 255);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int frame = y / 2 * columns + x / 3;
                pixels[static_cast<std::size_t>((y * width + x) * 4)] =
                    frame < count ? RedOf(frame) : 0;
            }
        }
        const auto file = DataDir() / "Video" / (name + ".png");
        ASSERT_TRUE(stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4));
    }

    void WriteClip(const std::string& name, const std::string& json) {
        std::ofstream(DataDir() / "Video" / (name + ".json")) << json;
    }

    // The red of the sheet's pixel at the sprite's lower-left corner.
    static int RedAt(const engine::Sprite& sprite) {
        const engine::Texture& sheet = *sprite.GetTexture();
        const engine::Rect rect = sprite.GetRect();
        const int x = static_cast<int>(rect.x);
        const int row = sheet.Height - 1 - static_cast<int>(rect.y);
        return sheet.Pixels[static_cast<std::size_t>((row * sheet.Width + x) * 4)];
    }

    engine::VideoPlayer* MakePlayer(std::shared_ptr<engine::VideoClip> clip) {
        engine::GameObject* host = m_scene.CreateGameObject("video");
        host->SetActive(false);
        auto* player = host->AddComponent<engine::VideoPlayer>();
        player->Clip = std::move(clip);
        player->PlayOnAwake = false;
        player->LoopPointReached.AddListener([this](engine::VideoPlayer*) { ++ends; });
        host->SetActive(true);
        return player;
    }

    int ends = 0;

private:
    std::filesystem::path m_previousRoot;
    engine::Scene m_scene = MakeScene();
};

TEST_F(VideoFramesTest, FramesAreSpreadOverTheLengthInSheetOrder) {
    WriteSheet("Sheet", 7, 3); // three rows, the last with one frame
    WriteClip("Clip", R"({"type": "VideoClip", "Length": 3.5, "Frames": "Video/Sheet",
                          "FrameCount": 7, "Columns": 3})");
    auto clip = engine::Resources::Load<engine::VideoClip>("Video/Clip");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->Frames.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(RedAt(*clip->Frames[static_cast<std::size_t>(i)]), RedOf(i)) << "frame " << i;
        EXPECT_EQ(clip->Frames[static_cast<std::size_t>(i)]->GetRect().width, 3);
        EXPECT_EQ(clip->Frames[static_cast<std::size_t>(i)]->GetRect().height, 2);
    }
    // Half a second a frame.
    const std::pair<double, long> times[] = {{0, 0},   {0.49, 0}, {0.5, 1}, {1.75, 3},
                                             {3.4, 6}, {3.5, 6},  {100, 6}, {-1, 0}};
    for (const auto& [time, frame] : times) {
        EXPECT_EQ(clip->FrameIndexAt(time), frame) << time;
        EXPECT_EQ(clip->FrameAt(time), clip->Frames[static_cast<std::size_t>(frame)]) << time;
    }
    EXPECT_EQ(CountErrors(), 0);

    // The player shows nothing before it plays, the frame of its time while playing, the last
    // one once it ended (for the fade-out), and nothing after Stop.
    engine::VideoPlayer* player = MakePlayer(clip);
    EXPECT_EQ(player->GetFrame(), -1);
    EXPECT_EQ(player->CurrentFrame(), nullptr);
    player->Play();
    EXPECT_EQ(player->GetFrame(), 0);
    EXPECT_EQ(player->CurrentFrame(), clip->Frames[0]);
    RunSeconds(1.8);
    EXPECT_EQ(player->GetFrame(), 3);
    RunSeconds(2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->GetFrame(), 6);
    EXPECT_EQ(player->CurrentFrame(), clip->Frames[6]);
    player->Stop();
    EXPECT_EQ(player->GetFrame(), -1);
    EXPECT_EQ(player->CurrentFrame(), nullptr);
}

TEST_F(VideoFramesTest, ASheetThatCannotBeUsedIsOneErrorAndTheClipPlaysAsTimingOnly) {
    WriteSheet("Small", 4, 2);
    std::ofstream(DataDir() / "Video" / "Broken.png") << "not a picture";
    struct Case {
        const char* name;
        const char* frames; // the members after "Length"
        int errors;
        const char* named; // in the error line
    };
    const Case cases[] = {
        {"timing only", "", 0, ""},
        {"missing sheet", R"(, "Frames": "Video/Absent", "FrameCount": 4, "Columns": 2)", 1,
         "Video/Absent"},
        {"unreadable sheet", R"(, "Frames": "Video/Broken", "FrameCount": 4, "Columns": 2)", 1,
         "Broken.png"},
        {"sheet of another layout", R"(, "Frames": "Video/Small", "FrameCount": 6, "Columns": 4)",
         1, "Video/Small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        ends = 0;
        const std::string name = std::string("Clip") + std::to_string(&c - cases);
        WriteClip(name, std::string(R"({"type": "VideoClip", "Length": 0.505)") + c.frames + "}");
        auto clip = engine::Resources::Load<engine::VideoClip>("Video/" + name);
        ASSERT_NE(clip, nullptr);
        EXPECT_DOUBLE_EQ(clip->Length, 0.505);
        EXPECT_TRUE(clip->Frames.empty());
        ASSERT_EQ(CountErrors(), c.errors);
        if (c.errors > 0) {
            EXPECT_NE(ErrorLines()[0].find(c.named), std::string::npos) << ErrorLines()[0];
        }
        engine::VideoPlayer* player = MakePlayer(clip);
        player->Play();
        EXPECT_EQ(player->CurrentFrame(), nullptr);
        EXPECT_EQ(player->GetFrame(), -1);
        RunSeconds(0.6);
        EXPECT_EQ(ends, 1) << "the clip still ends";
        EXPECT_EQ(CountErrors(), c.errors);
    }
}

TEST_F(VideoFramesTest, FrameMembersOutOfRangeMakeTheClipInvalid) {
    WriteSheet("Sheet", 4, 2);
    const char* const cases[] = {R"("FrameCount": 0, "Columns": 2)",
                                 R"("FrameCount": 4, "Columns": 0)", R"("Columns": 2)"};
    for (const char* const& members : cases) {
        SCOPED_TRACE(members);
        ClearLog();
        const std::string name = "Bad" + std::to_string(&members - cases);
        WriteClip(name, std::string(R"({"type": "VideoClip", "Length": 1, )") +
                            R"("Frames": "Video/Sheet", )" + members + "}");
        EXPECT_EQ(engine::Resources::Load<engine::VideoClip>("Video/" + name), nullptr);
        ASSERT_EQ(CountErrors(), 1);
        EXPECT_NE(ErrorLines()[0].find("not a valid VideoClip"), std::string::npos);
    }
}

} // namespace
