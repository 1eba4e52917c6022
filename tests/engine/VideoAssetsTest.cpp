// The intro's clips under assets/Video, as the intro scene loads them.
#include "engine/Resources.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

#include <algorithm>
#include <string>

namespace {

using VideoAssetsTest = testing_support::EngineTest;

// Whether two pictures hold the same pixels.
bool SamePicture(const engine::Sprite& a, const engine::Sprite& b) {
    const engine::Texture& x = *a.GetTexture();
    const engine::Texture& y = *b.GetTexture();
    // The sizes are compared first because std::equal reads as many bytes from y as x holds, and
    // would run past the end of a smaller picture.
    return x.Width == y.Width && x.Height == y.Height &&
           std::equal(x.Pixels.data(), x.Pixels.data() + x.Pixels.size(), y.Pixels.data());
}

// Pixels of the gems and the title: every channel of the night sky, the board and its wells is
// darker, and the stars are too few and too small to count.
long BrightPixels(const engine::Sprite& frame) {
    const engine::Texture& picture = *frame.GetTexture();
    long bright = 0;
    for (std::size_t i = 0; i + 3 < picture.Pixels.size(); i += 4) {
        bright +=
            std::max({picture.Pixels[i], picture.Pixels[i + 1], picture.Pixels[i + 2]}) >= 160;
    }
    return bright;
}

// The intro shows from its first picture on, before the start-up has anything else to show: an
// empty board there would be the first thing a player sees.
TEST_F(VideoAssetsTest, TheIntrosFirstPictureAlreadyShowsGemsComingIn) {
    for (const char* path : {"Video/VinhetaVertical", "Video/VinhetaHorizontal"}) {
        SCOPED_TRACE(path);
        auto clip = engine::Resources::Load<engine::VideoClip>(path);
        ASSERT_NE(clip, nullptr);
        const long first = BrightPixels(*clip->DecodeFrame(0));
        const long last =
            BrightPixels(*clip->DecodeFrame(static_cast<long>(clip->FrameFiles.size()) - 1));
        EXPECT_GE(first * 4, last) << "a quarter of the full board's gems, at least";
    }
}

TEST_F(VideoAssetsTest, BothIntroClipsLoadTheirFramesInTheirOrientationAndTheirJingle) {
    for (const bool portrait : {true, false}) {
        const std::string path = portrait ? "Video/VinhetaVertical" : "Video/VinhetaHorizontal";
        SCOPED_TRACE(path);
        auto clip = engine::Resources::Load<engine::VideoClip>(path);
        ASSERT_NE(clip, nullptr);
        ASSERT_FALSE(clip->FrameFiles.empty());
        const auto count = static_cast<long>(clip->FrameFiles.size());
        const double rate = static_cast<double>(count) / clip->Length;
        EXPECT_GE(rate, 10);
        EXPECT_LE(rate, 12);
        for (long i = 0; i < count; ++i) {
            const auto frame = clip->DecodeFrame(i);
            ASSERT_NE(frame, nullptr) << "frame " << i;
            EXPECT_EQ(frame->GetTexture()->Format(), engine::TextureFormat::RGBA32);
            EXPECT_EQ(frame->GetRect().height > frame->GetRect().width, portrait) << i;
        }
        EXPECT_FALSE(SamePicture(*clip->DecodeFrame(0), *clip->DecodeFrame(count - 1)))
            << "the picture moves";
        // The jingle rings on through the fade-out after the last picture.
        ASSERT_NE(clip->Audio, nullptr);
        EXPECT_GT(clip->Audio->Length(), clip->Length);
    }
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
