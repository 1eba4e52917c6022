// The player's avatar against a local backend: the Google player's profile picture once the
// platform has it, the placeholder picture for the anonymous entry, each as a sprite spanning the
// whole picture with its pivot at the lower-left corner.
#include "ui/AvatarController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Social.hpp"
#include "local-backend/StaticImages.hpp"
#include "support/ShellBackendTest.hpp"

#include <functional>
#include <memory>
#include <string>

namespace {

class AvatarControllerTest : public backend_test::ShellBackendTest {
protected:
    void SetUp() override {
        // The address carries the port of this test's backend, so it is set anew before any avatar
        // is made.
        AvatarController::PlaceholderAddress = Backend().Address() + "/static/avatar.png";
        m_scene = MakeScene("Map");
    }

    // Wires the image to the controller by hand. `m_image` follows the newest avatar, so a second
    // call moves the later checks to the new widget.
    AvatarController* MakeAvatar() {
        engine::GameObject* object = m_scene.CreateUiObject("Avatar");
        m_image = object->AddComponent<engine::Image>();
        auto* avatar = object->AddComponent<AvatarController>();
        avatar->_avatar = m_image;
        return avatar;
    }

    // A signed-in player whose picture the test hands over when it likes.
    struct Player final : engine::ILocalUser, engine::ISocialPlatform {
        bool Authenticated() const override { return true; }
        // Drops the callback: `Authenticated` is true from the start, so no answer is needed.
        void Authenticate(std::function<void(bool, std::string)>) override {}
        std::string UserName() const override { return "Jogador"; }
        std::string Id() const override { return "1"; }
        std::shared_ptr<engine::Texture> Image() const override {
            // Counts the requests for the picture, including those answered with null; `mutable`
            // because the method is const.
            ++asked;
            return picture;
        }
        // One object plays both the platform and its user, so a test has a single `picture` to
        // set.
        engine::ILocalUser& LocalUser() override { return *this; }

        std::shared_ptr<engine::Texture> picture;
        mutable int asked = 0;
    };

    // A failed ASSERT here leaves only this helper; the calling test goes on.
    static void ExpectWholePicture(const engine::Image& image, int width, int height) {
        ASSERT_TRUE(image.sprite);
        EXPECT_EQ(image.sprite->GetRect(),
                  (engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}));
        EXPECT_EQ(image.sprite->GetPivot(), (engine::Vector2{0, 0}));
        EXPECT_EQ(image.sprite->GetTexture()->Width, width);
        EXPECT_EQ(image.sprite->GetTexture()->Height, height);
    }

    engine::Scene m_scene;
    engine::Ref<engine::Image> m_image;
};

TEST_F(AvatarControllerTest, TheSignedInPlayerGetsTheProfilePictureOnceItIsThere) {
    auto player = std::make_shared<Player>();
    // Set before the avatar's first frame, which is when it looks for a picture.
    engine::Social::SetActive(player);
    AvatarController* avatar = MakeAvatar();
    // The address is not chosen when the component is added but in its first frame.
    EXPECT_TRUE(avatar->Url().empty());
    RunFrames(1);
    EXPECT_EQ(avatar->Url(), AvatarController::PlaceholderAddress);
    EXPECT_GE(player->asked, 1) << "the first frame asks for the picture";
    EXPECT_EQ(m_image->sprite, nullptr);
    RunFrames(3);
    // One frame above and three here make four lines, so the picture is asked for again in each
    // frame while it is missing.
    EXPECT_EQ(CountLog("Image not found"), 4) << "one line a frame";
    EXPECT_EQ(CountLog("Image found"), 0);

    // The 4 by 4 size is only a start: `LoadImage` gives the texture the size of the file, 96 by
    // 96, as checked below.
    auto picture = engine::Texture::Create(4, 4, engine::TextureFormat::DXT1, false);
    ASSERT_TRUE(picture->LoadImage(*local_backend::FindStaticImage("avatar.png")));
    player->picture = picture;
    RunFrames(3);
    EXPECT_EQ(CountLog("Image not found"), 4);
    // Three frames with the picture there give one line, so the search ends with the first
    // success.
    EXPECT_EQ(CountLog("Image found"), 1);
    EXPECT_EQ(m_image->sprite->GetTexture(), picture);
    ExpectWholePicture(*m_image, 96, 96);
    EXPECT_EQ(CountErrors(), 0);
    // The active platform is shared by the whole process; clearing it keeps this player out of
    // later tests.
    engine::Social::SetActive(nullptr);
}

TEST_F(AvatarControllerTest, TheAnonymousEntryShowsThePlaceholderPicture) {
    AvatarController* avatar = MakeAvatar();
    RunFrames(1);
    EXPECT_EQ(avatar->Url(), AvatarController::PlaceholderAddress);
    EXPECT_EQ(m_image->sprite, nullptr) << "the download takes frames";
    ASSERT_TRUE(RunUntil([&] { return m_image->sprite != nullptr; }, 2000));
    ExpectWholePicture(*m_image, 96, 96);
    // No search for a profile picture takes place without a signed-in player.
    EXPECT_EQ(CountLog("Image not found"), 0);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(AvatarControllerTest, APlaceholderThatDoesNotLoadLeavesTheWidgetAsItWas) {
    // The first path names a missing picture; the second is the address the connectivity probe
    // uses.
    for (const char* path : {"/static/missing.png", "/"}) {
        SCOPED_TRACE(path);
        AvatarController::PlaceholderAddress = Backend().Address() + path;
        // Makes the error count below belong to this path alone.
        ClearLog();
        MakeAvatar();
        ASSERT_TRUE(RunUntil([&] { return CountErrors() > 0; }, 2000));
        // Two more frames would bring out a second error if the download were tried again.
        RunFrames(2);
        EXPECT_EQ(CountErrors(), 1) << ::testing::PrintToString(ErrorLines());
        EXPECT_EQ(m_image->sprite, nullptr);
    }
}

} // namespace
