// The cross-selling overlays on the kit's map against a local backend: the banners of the title
// data in order, their store links, the close button whatever the list holds, the overlay of the
// screen's orientation, and the texture download both controllers offer.
#include "app/scenes/Scenes.hpp"
#include "engine/Application.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"
#include "support/ShellBackendTest.hpp"
#include "ui/CrossSellingController.hpp"
#include "ui/CrossSellingHController.hpp"
#include "ui/UICrossSelling.hpp"

#include <string>
#include <vector>

namespace {

// These names serve both to look up a scene and to count its entries in `loads` and `unloads`.
constexpr const char* VERTICAL = "CrossSellingVertical";
constexpr const char* HORIZONTAL = "CrossSellingHorizontal";

bool IsLoaded(const char* scene) {
    return engine::SceneManager::GetSceneByName(scene).IsLoaded();
}

// Signs in and loads the map before each test, then records opened links and the names of loaded
// and unloaded scenes. Derived fixtures pass their own title to the constructor, because the
// backend starts there, ahead of `SetUp`.
class CrossSellingTest : public backend_test::ShellBackendTest {
protected:
    CrossSellingTest() = default;
    explicit CrossSellingTest(const std::string& titleToml) : ShellBackendTest(titleToml) {}

    void SetUp() override {
        // Links land in `opened` instead of leaving the test process.
        engine::Application::SetOpenerForTests(
            [this](const std::string& link) { opened.push_back(link); });
        engine::SceneManager::SceneLoaded().AddListener(
            [this](engine::Scene scene, engine::LoadSceneMode) {
                loads.push_back(scene.GetName());
            });
        engine::SceneManager::SceneUnloaded().AddListener(
            [this](engine::Scene scene) { unloads.push_back(scene.GetName()); });
        // Scenes are loaded by name, so they are registered before "game" is asked for.
        app::RegisterScenes();

        PlayFab::ClientModels::LoginWithCustomIDRequest login;
        login.CustomId = DEVICE_ID;
        login.CreateAccount = true;
        // No callbacks are given; the wait below watches the client's own login state instead.
        PlayFab::PlayFabClientAPI::LoginWithCustomID(login, {}, {});
        ASSERT_TRUE(RunUntil([] { return PlayFab::PlayFabClientAPI::IsClientLoggedIn(); }, 2000));

        engine::SceneManager::LoadSceneAsync("game");
        ASSERT_TRUE(RunUntil([] { return IsLoaded("game"); }, 10));
        // The buttons' listeners are in place after their first frame.
        RunFrames(2);
        // The flag is static and outlives a scene, so a value left over from before would spoil
        // the checks on it.
        ASSERT_FALSE(kit::MapCamera::DragBlocked);
    }

    void TearDown() override {
        ShellBackendTest::TearDown();
        // The opener captures `this`, so it is replaced before the fixture is destroyed.
        engine::Application::SetOpenerForTests({});
    }

    // Looks the button up afresh on each call and needs "game" to be loaded.
    engine::Button* MapButton() const {
        return engine::SceneManager::GetSceneByName("game")
            .FindGameObject("CrossSellingButton")
            ->GetComponent<engine::Button>();
    }

    // Taps "Mais jogos" and waits until the overlay has loaded and its title data has been
    // answered (with `banners` banners made).
    void OpenOverlay(const char* scene, std::size_t banners) {
        // The ASSERT macros only leave this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(MapButton()->Label(), "Mais jogos");
        ASSERT_TRUE(MapButton()->Click());
        // Checked before any further frame runs: the map is blocked by the tap itself, not by the
        // loaded overlay.
        EXPECT_TRUE(kit::MapCamera::DragBlocked);
        ASSERT_TRUE(RunUntil([scene] { return IsLoaded(scene); }, 10));
        // The result is ignored because the asserts below report a miss more precisely. With
        // `banners` 0 this ends as soon as the view exists, so the frames after it are what give
        // an unwanted banner time to appear.
        RunUntil([&] { return View() && View()->Items().size() >= banners; }, 1000);
        // Late answers would show up here.
        RunFrames(5);
        ASSERT_NE(View(), nullptr);
        ASSERT_EQ(View()->Items().size(), banners);
    }

    // Null while no overlay is loaded, which `CloseOnce` relies on to see that it has gone.
    static UICrossSelling* View() { return engine::FindObjectOfType<UICrossSelling>(); }

    int Count(const std::vector<std::string>& names, const char* name) const {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    // Clicks "Fechar" once; the overlay goes and the map scrolls again.
    void CloseOnce(const char* scene) {
        // The button goes away with its scene, so the pointer is used only before the unload.
        engine::Button* close = View()->buttonClose.Get();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->Label(), "Fechar");
        ASSERT_TRUE(close->Click());
        // The map is freed by the click, before the scene has been unloaded.
        EXPECT_FALSE(kit::MapCamera::DragBlocked);
        ASSERT_TRUE(RunUntil([scene] { return !IsLoaded(scene); }, 10));
        RunFrames(2);
        // Counts since the start of the test, so a scene can be closed through this helper only
        // once per test.
        EXPECT_EQ(Count(unloads, scene), 1);
        EXPECT_EQ(View(), nullptr);
    }

    std::vector<std::string> opened;
    std::vector<std::string> loads;
    std::vector<std::string> unloads;
};

TEST_F(CrossSellingTest, BannersComeInTheTitleDataOrderAndATapOpensTheirAndroidLink) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 3));
    // Refers to the list inside the view and is valid only while the overlay is open.
    const auto& items = View()->Items();
    for (const auto& item : items) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->GetGameObject()->ActiveInHierarchy());
        // Tapping in list order makes `opened` show the order of the banners as well as their
        // links.
        ASSERT_TRUE(item->GetGameObject()->GetComponent<engine::Button>()->Click());
    }
    // The third link has the market scheme and arrives unchanged, next to two web links.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.example.gameone",
                          "https://play.google.com/store/apps/details?id=com.example.gametwo",
                          "market://details?id=com.example.gamethree"}));
    // The items side by side, and the hidden template besides.
    const auto rect = [](const auto& item) {
        return static_cast<engine::RectTransform*>(item->GetGameObject()->GetTransform())
            ->GetScreenRect();
    };
    // The right edge of the first banner lies left of the second, so they neither overlap nor
    // touch.
    EXPECT_LT(rect(items[0]).x + rect(items[0]).width, rect(items[1]).x);
    EXPECT_EQ(rect(items[0]).y, rect(items[1]).y);
    EXPECT_FALSE(View()->itemTemplate->GetGameObject()->ActiveSelf());
    // One close listener however many banners: a click closes once.
    EXPECT_EQ(View()->buttonClose->OnClick.ListenerCount(), 1u);

    // The pictures arrive from the backend's /static/ over the loading placeholder.
    for (const auto& item : items) {
        const auto* image = item->GetGameObject()->GetComponent<engine::Image>();
        // The sprite is set from the start, to the loading picture, so only a change of texture
        // shows that the download has ended.
        ASSERT_TRUE(RunUntil(
            [&] {
                return image->sprite && image->sprite->GetTexture() != item->loadingPlaceHolder;
            },
            2000));
        // The upright banner is 240 by 480; the horizontal one in the download test below is 480
        // by 240.
        EXPECT_EQ(image->sprite->GetRect().width, 240);
        EXPECT_EQ(image->sprite->GetRect().height, 480);
    }
    EXPECT_EQ(CountErrors(), 0);
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

TEST_F(CrossSellingTest, ATapWhileTheOverlayIsOpenLoadsNoSecondCopy) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 3));
    // The map's button still takes the click while the overlay is open; the count of loads shows
    // that nothing came of it.
    ASSERT_TRUE(MapButton()->Click());
    RunFrames(5);
    EXPECT_EQ(Count(loads, VERTICAL), 1);
    EXPECT_EQ(View()->Items().size(), 3u);
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

TEST_F(CrossSellingTest, TurningToLandscapeClosesThePortraitOverlayAndOpensNoOther) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 3));
    // Wider than high, so the orientation turns to landscape while the portrait overlay is open.
    engine::Screen::SetSize(2340, 1080);
    ASSERT_TRUE(RunUntil([] { return !IsLoaded(VERTICAL); }, 10));
    EXPECT_FALSE(kit::MapCamera::DragBlocked);
    RunFrames(5);
    // Five frames after the close, a landscape overlay opened by the turn itself would have been
    // recorded.
    EXPECT_EQ(Count(loads, HORIZONTAL), 0);

    // The next tap opens the landscape overlay; landscape reported again changes nothing.
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(HORIZONTAL, 3));
    EXPECT_EQ(View()->Items()[0]->GetGameObject()->GetComponent<engine::Button>()->Click(), true);
    // The first banner leads to the same store page as in the portrait overlay.
    EXPECT_EQ(opened.back(), "https://play.google.com/store/apps/details?id=com.example.gameone");
    // Raises the event directly with the screen size untouched, so the overlay hears of an
    // orientation it already has.
    kit::MapCamera::OrientationChanged.Invoke(engine::ScreenOrientation::LandscapeLeft);
    RunFrames(5);
    EXPECT_TRUE(IsLoaded(HORIZONTAL));
    EXPECT_TRUE(kit::MapCamera::DragBlocked);
    EXPECT_EQ(Count(unloads, HORIZONTAL), 0);

    // Back to portrait: that one goes as well.
    engine::Screen::SetSize(1080, 2340);
    ASSERT_TRUE(RunUntil([] { return !IsLoaded(HORIZONTAL); }, 10));
    EXPECT_FALSE(kit::MapCamera::DragBlocked);
}

// A list of one banner under each key, or whatever a case puts there.
std::string Title(const std::string& vertical) {
    // The triple quotes are a TOML literal string, so the JSON needs no escaping but must not hold
    // three single quotes in a row. `Title("[]")` ends in crossSelling = '''[]'''.
    return "[currencies]\nGC = 0\nLF = 5\nLV = 1\n[title_data]\ncrossSelling = '''" + vertical +
           "'''\n";
}

class EmptyListTest : public CrossSellingTest {
protected:
    EmptyListTest() : CrossSellingTest(Title("[]")) {}
};

TEST_F(EmptyListTest, AnEmptyListOpensAnOverlayWithoutBannersThatStillCloses) {
    // Zero banners is the expected end state, so the helper's extra frames do the real checking
    // here.
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 0));
    EXPECT_EQ(CountErrors(), 0);
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

class OneBannerTest : public CrossSellingTest {
protected:
    // Gives a picture address that does not load and an Android link, and leaves out any other
    // member.
    OneBannerTest()
        : CrossSellingTest(Title(R"([{"BannerLink": "{base}/static/missing.png",
                                     "AndroidLink": "market://details?id=com.example.one"}])")) {}
};

TEST_F(OneBannerTest, AMissingMemberIsEmptyAndAPictureThatFailsShowsTheErrorPlaceholder) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 1));
    ItemCrossSelling* item = View()->Items()[0].Get();
    const auto* image = item->GetGameObject()->GetComponent<engine::Image>();
    // Compares with the error picture itself, since the loading picture would also count as a
    // sprite.
    ASSERT_TRUE(RunUntil(
        [&] { return image->sprite && image->sprite->GetTexture() == item->errorPlaceHolder; },
        2000));
    // The link works even though the picture failed.
    ASSERT_TRUE(item->GetGameObject()->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.example.one"});
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

// Title data that is no list of banners, and a request that fails: no banner, no second
// attempt, and "Fechar" still closes the overlay and lets the map scroll.
struct BrokenCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* value;     // under "crossSelling"; null: no such key
    bool requestFails;     // GetTitleData answers with an error
    const char* errorLine; // from the overlay; the PlayFab client logs a failed request itself
};

// googletest finds this by the argument's type and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenListTest : public CrossSellingTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    // googletest sets the parameter before it constructs the fixture, so it can be read here. A
    // null `value` gives a title with no title_data section at all.
    BrokenListTest()
        : CrossSellingTest(GetParam().value
                               ? Title(GetParam().value)
                               : std::string("[currencies]\nGC = 0\nLF = 5\nLV = 1\n")) {}
};

TEST_P(BrokenListTest, NoBannerIsMadeAndTheOverlayStillCloses) {
    // Planted after the login of `SetUp` and before the tap that makes the overlay ask for the
    // title data.
    if (GetParam().requestFails) {
        Fail("GetTitleData", "ServiceUnavailable");
    }
    // Leaves out whatever the setup logged, so that the counts below cover the overlay alone.
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 0));
    if (GetParam().errorLine) {
        EXPECT_EQ(CountLog(GetParam().errorLine), 1);
    }
    // Exactly one error also rules out a second attempt, which would log its own.
    EXPECT_EQ(CountErrors(), 1) << ::testing::PrintToString(ErrorLines());
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

// Messages count banners from 1: in `[{"BannerLink": "x"}, 7]` the 7 has index 1 and is reported
// as banner 2. The last case carries a valid empty list, so its one error can come only from the
// failed request. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenListTest,
    ::testing::Values(BrokenCase{"NotJson", "[{", false,
                                 "\"crossSelling\" is not a list of banners: not JSON"},
                      BrokenCase{"NotAnArray", R"({"BannerLink": "x"})", false, "not a JSON array"},
                      BrokenCase{"ElementNotAnObject", R"([{"BannerLink": "x"}, 7])", false,
                                 "banner 2 is not an object"},
                      BrokenCase{"MemberNotAText", R"([{"AndroidLink": 7}])", false,
                                 "the AndroidLink of banner 1 is not a text"},
                      BrokenCase{"NoKey", nullptr, false, "the title data has no \"crossSelling\""},
                      BrokenCase{"RequestFails", "[]", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossSellingTest, GetRemoteTextureGivesTheTextureOrAFailure) {
    struct Case {
        const char* path;
        bool found;
    };
    // An empty component that serves only as the owner of the downloads.
    struct Owner : engine::Component {};
    auto* component = MakeScene("Downloads").CreateGameObject("Owner")->AddComponent<Owner>();
    for (const Case& c : {Case{"/static/banner-horizontal-1.png", true},
                          Case{"/static/missing.png", false}, Case{"/Client/Nothing", false}}) {
        SCOPED_TRACE(c.path);
        auto download =
            CrossSellingHController::GetRemoteTexture(component, Backend().Address() + c.path);
        RunFrames(1);
        // The result is not ready after one frame, so callers have to wait for it.
        EXPECT_FALSE(download->IsDone()) << "a download takes frames";
        ASSERT_TRUE(RunUntil([&] { return download->IsDone(); }, 2000));
        // Has to be an ASSERT: the value is read below only once the result is known to hold one.
        ASSERT_EQ(download->GetResult().Ok(), c.found);
        if (c.found) {
            EXPECT_EQ(download->GetResult().Value()->Width, 480);
            EXPECT_EQ(download->GetResult().Value()->Height, 240);
        }
    }
    // Nothing is expected to listen on port 1, so this covers a connection that fails before any
    // HTTP answer.
    auto refused = CrossSellingController::GetRemoteTexture(component, "https://127.0.0.1:1/x.png");
    ASSERT_TRUE(RunUntil([&] { return refused->IsDone(); }, 2000));
    EXPECT_FALSE(refused->GetResult().Ok());
    // Without an owner the download is finished on return, with no frame run in between.
    EXPECT_TRUE(CrossSellingController::GetRemoteTexture(nullptr, "x")->IsDone());
    // Failed downloads are told through their result and leave no error in the log.
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
