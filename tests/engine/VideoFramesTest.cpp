// Video clips with pictures: one file a frame, spread over the clip's length, the player's
// picture for its time, and frames that cannot be used.
#include "engine/GameObject.hpp"
#include "engine/Resources.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

#include <fstream>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace {

// Frame i of the test clips is filled with red 10 * (i + 1).
std::uint8_t RedOf(int frame) {
    // Tells by one pixel which frame is shown: frame 0 gives 10 and frame 6 gives 70. The value
    // fits a byte up to frame 24, which gives 250.
    return static_cast<std::uint8_t>(10 * (frame + 1));
}

// Redirects the resource root to the test's data folder, so that clips and frames written by a
// test load like real assets. The root is shared by the whole engine, so the old one is saved
// before the change and put back in the destructor.
class VideoFramesTest : public testing_support::EngineTest {
protected:
    VideoFramesTest() : m_previousRoot(engine::Resources::Root()) {
        std::filesystem::create_directories(DataDir() / "Video");
        engine::Resources::SetRoot(DataDir());
    }
    ~VideoFramesTest() override { engine::Resources::SetRoot(m_previousRoot); }

    // `count` frames of 3 x 2 pixels in Video/<name>/, 0.png first.
    void WriteFrames(const std::string& name, int count) {
        std::filesystem::create_directories(DataDir() / "Video" / name);
        for (int frame = 0; frame < count; ++frame) {
            // Starts as opaque white, four bytes a pixel; the loop then overwrites the red byte
            // alone.
            std::vector<std::uint8_t> pixels(3 * 2 * 4, 255);
            for (std::size_t i = 0; i < pixels.size(); i += 4) {
                pixels[i] = RedOf(frame);
            }
            const auto file = DataDir() / "Video" / name / (std::to_string(frame) + ".png");
            // A failed write ends this helper but not the calling test, which goes on and fails at
            // its own checks.
            ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 2, 4, pixels.data(), 3 * 4));
        }
    }

    void WriteClip(const std::string& name, const std::string& json) {
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and can be loaded right after it.
        std::ofstream(DataDir() / "Video" / (name + ".json")) << json;
    }

    // The red of the picture's top-left pixel.
    static int RedAt(const engine::Sprite& sprite) { return sprite.GetTexture()->Pixels[0]; }

    engine::VideoPlayer* MakePlayer(std::shared_ptr<engine::VideoClip> clip) {
        engine::GameObject* host = m_scene.CreateGameObject("video");
        // The object stays inactive until the player is set up, so that activation finds the clip
        // in place and PlayOnAwake already off. Activated earlier, the player could start by
        // itself before the test calls Play.
        host->SetActive(false);
        auto* player = host->AddComponent<engine::VideoPlayer>();
        player->Clip = std::move(clip);
        player->PlayOnAwake = false;
        player->LoopPointReached.AddListener([this](engine::VideoPlayer*) { ++ends; });
        host->SetActive(true);
        return player;
    }

    // Counts the ends reached by every player a test makes, so a test with several players resets
    // it between them.
    int ends = 0;

private:
    std::filesystem::path m_previousRoot;
    engine::Scene m_scene = MakeScene();
};

TEST_F(VideoFramesTest, FramesAreSpreadOverTheLengthInFileOrder) {
    WriteFrames("Seven", 7);
    WriteClip("Clip", R"({"type": "VideoClip", "Length": 3.5, "Frames": "Video/Seven",
                          "FrameCount": 7})");
    auto clip = engine::Resources::Load<engine::VideoClip>("Video/Clip");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->FrameFiles.size(), 7u);
    for (long i = 0; i < 7; ++i) {
        const auto frame = clip->DecodeFrame(i);
        ASSERT_NE(frame, nullptr) << "frame " << i;
        EXPECT_EQ(RedAt(*frame), RedOf(static_cast<int>(i))) << "frame " << i;
        EXPECT_EQ(frame->GetRect().width, 3);
        EXPECT_EQ(frame->GetRect().height, 2);
    }
    // An index outside the list gives null and logs nothing, as the error count below confirms.
    EXPECT_EQ(clip->DecodeFrame(7), nullptr);
    EXPECT_EQ(clip->DecodeFrame(-1), nullptr);
    // Half a second a frame.
    const std::pair<double, long> times[] = {{0, 0},   {0.49, 0}, {0.5, 1}, {1.75, 3},
                                             {3.4, 6}, {3.5, 6},  {100, 6}, {-1, 0}};
    // 1.75 / 0.5 is 3.5, which rounds down to frame 3. At 3.5 the division gives 7, one past the
    // end, so it is held at frame 6; a negative time is held at frame 0.
    for (const auto& [time, frame] : times) {
        EXPECT_EQ(clip->FrameIndexAt(time), frame) << time;
    }
    EXPECT_EQ(CountErrors(), 0);

    // The player shows nothing before it plays, the frame of its time while playing (decoded
    // once, and let go when the next shows), the last one once it ended (for the fade-out),
    // and nothing after Stop.
    engine::VideoPlayer* player = MakePlayer(clip);
    EXPECT_EQ(player->GetFrame(), -1);
    EXPECT_EQ(player->CurrentFrame(), nullptr);
    player->Play();
    EXPECT_EQ(player->GetFrame(), 0);
    // Held weakly so that the test does not keep the sprite alive itself: the pointer expires as
    // soon as the player lets the frame go.
    const std::weak_ptr<engine::Sprite> first = player->CurrentFrame();
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(RedAt(*first.lock()), RedOf(0));
    EXPECT_EQ(player->CurrentFrame(), first.lock()) << "decoded once";
    // 1.8 / 0.5 is 3.6, so frame 3 is showing. The two further seconds below bring the time to
    // 3.8, past the clip's 3.5.
    RunSeconds(1.8);
    EXPECT_EQ(player->GetFrame(), 3);
    EXPECT_EQ(RedAt(*player->CurrentFrame()), RedOf(3));
    EXPECT_TRUE(first.expired()) << "only the frame shown is kept";
    RunSeconds(2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->GetFrame(), 6);
    const std::weak_ptr<engine::Sprite> last = player->CurrentFrame();
    EXPECT_EQ(RedAt(*last.lock()), RedOf(6));
    player->Stop();
    EXPECT_TRUE(last.expired());
    EXPECT_EQ(player->GetFrame(), -1);
    EXPECT_EQ(player->CurrentFrame(), nullptr);
}

TEST_F(VideoFramesTest, FramesThatCannotBeUsedAreOneErrorAndTheClipPlaysAsTimingOnly) {
    WriteFrames("Four", 4);
    WriteFrames("Broken", 2);
    // Replaces the first of the two pictures written above; the second still decodes.
    std::ofstream(DataDir() / "Video" / "Broken" / "0.png") << "not a picture";
    struct Case {
        const char* name;
        const char* frames; // the members after "Length"
        int errors;
        const char* named; // in the error line
    };
    const Case cases[] = {
        {"timing only", "", 0, ""},
        {"missing frames", R"(, "Frames": "Video/Absent", "FrameCount": 4)", 1, "Video/Absent"},
        {"fewer frames than counted", R"(, "Frames": "Video/Four", "FrameCount": 5)", 1,
         "frame 4 of \"Video/Four\""},
        {"frames outside the assets", R"(, "Frames": "../Video/Four", "FrameCount": 4)", 1,
         "../Video/Four"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        ends = 0;
        // The case's position in the array makes the file name, so each case loads a path that was
        // not loaded before. This works because c is a reference into the array.
        const std::string name = std::string("Clip") + std::to_string(&c - cases);
        // The object is left open after Length so that the case can add its members before the
        // closing brace.
        WriteClip(name, std::string(R"({"type": "VideoClip", "Length": 0.505)") + c.frames + "}");
        auto clip = engine::Resources::Load<engine::VideoClip>("Video/" + name);
        ASSERT_NE(clip, nullptr);
        EXPECT_DOUBLE_EQ(clip->Length, 0.505);
        // The list is all or nothing: with four of five counted files present, none of the four is
        // kept, while the length still stands.
        EXPECT_TRUE(clip->FrameFiles.empty());
        // Fatal because the next check reads the first error line, which has to exist.
        ASSERT_EQ(CountErrors(), c.errors);
        if (c.errors > 0) {
            EXPECT_NE(ErrorLines()[0].find(c.named), std::string::npos) << ErrorLines()[0];
        }
        engine::VideoPlayer* player = MakePlayer(clip);
        player->Play();
        EXPECT_EQ(player->CurrentFrame(), nullptr);
        EXPECT_EQ(player->GetFrame(), -1);
        // Outlasts the 0.505 seconds, so the clip ends once even with no picture to show. The
        // error count after it shows that playing adds no lines.
        RunSeconds(0.6);
        EXPECT_EQ(ends, 1) << "the clip still ends";
        EXPECT_EQ(CountErrors(), c.errors);
    }

    // A frame that does not decode shows nothing, with one error line however often it is
    // asked for, and the next frame shows.
    ClearLog();
    WriteClip("Undecodable", R"({"type": "VideoClip", "Length": 1.005, "Frames": "Video/Broken",
                                 "FrameCount": 2})");
    auto clip = engine::Resources::Load<engine::VideoClip>("Video/Undecodable");
    ASSERT_NE(clip, nullptr);
    // Both files exist, so unlike the cases above the clip keeps its list, although one picture is
    // unusable.
    ASSERT_EQ(clip->FrameFiles.size(), 2u);
    engine::VideoPlayer* player = MakePlayer(clip);
    player->Play();
    EXPECT_EQ(player->CurrentFrame(), nullptr);
    EXPECT_EQ(player->CurrentFrame(), nullptr);
    ASSERT_EQ(CountErrors(), 1);
    EXPECT_NE(ErrorLines()[0].find("0.png"), std::string::npos) << ErrorLines()[0];
    // Two frames over 1.005 seconds take 0.5025 each, so at 0.6 the second one is due.
    RunSeconds(0.6);
    ASSERT_NE(player->CurrentFrame(), nullptr);
    EXPECT_EQ(RedAt(*player->CurrentFrame()), RedOf(1));
}

TEST_F(VideoFramesTest, FrameMembersOutOfRangeMakeTheClipInvalid) {
    WriteFrames("Four", 4);
    // A count of zero, a count that is not a number, and a count under a wrong name. These make
    // the load return null, where frames that merely cannot be used leave a clip with timing only.
    const char* const cases[] = {R"("FrameCount": 0)", R"("FrameCount": "many")", R"("Count": 4)"};
    // Taken by reference because the index below is computed from the element's address; a copy
    // would have an address outside the array.
    for (const char* const& members : cases) {
        SCOPED_TRACE(members);
        ClearLog();
        const std::string name = "Bad" + std::to_string(&members - cases);
        WriteClip(name, std::string(R"({"type": "VideoClip", "Length": 1, )") +
                            R"("Frames": "Video/Four", )" + members + "}");
        EXPECT_EQ(engine::Resources::Load<engine::VideoClip>("Video/" + name), nullptr);
        ASSERT_EQ(CountErrors(), 1);
        EXPECT_NE(ErrorLines()[0].find("not a valid VideoClip"), std::string::npos);
    }
}

} // namespace
