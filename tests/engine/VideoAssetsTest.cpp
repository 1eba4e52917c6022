// The intro's clips under assets/Video, as the intro scene loads them.
#include "engine/Resources.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

#include <algorithm>
#include <string>

namespace {

using VideoAssetsTest = testing_support::EngineTest;

// Whether two frames of a sheet hold the same pixels.
bool SamePicture(const engine::Sprite& a, const engine::Sprite& b) {
    const engine::Texture& sheet = *a.GetTexture();
    const auto w = static_cast<std::size_t>(a.GetRect().width);
    for (int row = 0; row < static_cast<int>(a.GetRect().height); ++row) {
        auto start = [&](const engine::Sprite& s) {
            const int y = sheet.Height - 1 - static_cast<int>(s.GetRect().y) - row;
            return sheet.Pixels.data() + (static_cast<std::size_t>(y) * sheet.Width +
                                          static_cast<std::size_t>(s.GetRect().x)) *
                                             4;
        };
        if (!std::equal(start(a), start(a) + w * 4, start(b))) {
            return false;
        }
    }
    return true;
}

TEST_F(VideoAssetsTest, BothIntroClipsLoadTheirFramesInTheirOrientation) {
    for (const bool portrait : {true, false}) {
        const std::string path = portrait ? "Video/VinhetaVertical" : "Video/VinhetaHorizontal";
        SCOPED_TRACE(path);
        auto clip = engine::Resources::Load<engine::VideoClip>(path);
        ASSERT_NE(clip, nullptr);
        ASSERT_FALSE(clip->Frames.empty());
        const double rate = static_cast<double>(clip->Frames.size()) / clip->Length;
        EXPECT_GE(rate, 10);
        EXPECT_LE(rate, 12);
        const engine::Sprite& first = *clip->Frames.front();
        const engine::Sprite& last = *clip->Frames.back();
        EXPECT_EQ(first.GetTexture()->Format(), engine::TextureFormat::RGBA32);
        EXPECT_EQ(first.GetRect().height > first.GetRect().width, portrait);
        EXPECT_FALSE(SamePicture(first, last)) << "the picture moves";
    }
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
