// The cross-selling overlays on the kit's map against a local backend: the banners of the title
// data in order, their store links, their pictures cached and faded in, the close button whatever
// the list holds, the overlay of the screen's orientation with its own list, the button following
// the kit only while enabled, and the texture download both controllers offer.
#include "app/scenes/Scenes.hpp"
#include "engine/Application.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "platform/images/RemoteImage.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"
#include "support/ShellBackendTest.hpp"
#include "ui/CrossSellingButton.hpp"
#include "ui/CrossSellingController.hpp"
#include "ui/CrossSellingHController.hpp"
#include "ui/UICrossSelling.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* VERTICAL = "CrossSellingVertical";
constexpr const char* HORIZONTAL = "CrossSellingHorizontal";

// Looks the scene up by name on each call, so that a wait on it sees the scene come and go.
bool IsLoaded(const char* scene) {
    return engine::SceneManager::GetSceneByName(scene).IsLoaded();
}

// Starts each test with a logged-in player on the "game" scene and records the links opened and
// the scenes loaded and unloaded. Tests open an overlay with OpenOverlay, look at it through View
// and close it with CloseOnce.
class CrossSellingTest : public backend_test::ShellBackendTest {
protected:
    CrossSellingTest() = default;
    explicit CrossSellingTest(const std::string& titleToml) : ShellBackendTest(titleToml) {}

    void SetUp() override {
        // Links land in `opened` in the order of the taps, which is how the tests tell which
        // banner carried which link.
        engine::Application::SetOpenerForTests(
            [this](const std::string& link) { opened.push_back(link); });
        // Listening starts before the first load, so `loads` also holds "game"; the tests count
        // one scene's name, not the length of the list.
        engine::SceneManager::SceneLoaded().AddListener(
            [this](engine::Scene scene, engine::LoadSceneMode) {
                loads.push_back(scene.GetName());
            });
        engine::SceneManager::SceneUnloaded().AddListener(
            [this](engine::Scene scene) { unloads.push_back(scene.GetName()); });
        app::RegisterScenes();

        PlayFab::ClientModels::LoginWithCustomIDRequest login;
        login.CustomId = DEVICE_ID;
        login.CreateAccount = true;
        // No callbacks are given: the wait below polls the client's login state instead.
        PlayFab::PlayFabClientAPI::LoginWithCustomID(login, {}, {});
        ASSERT_TRUE(RunUntil([] { return PlayFab::PlayFabClientAPI::IsClientLoggedIn(); }, 2000));

        engine::SceneManager::LoadSceneAsync("game");
        ASSERT_TRUE(RunUntil([] { return IsLoaded("game"); }, 10));
        // The buttons' listeners are in place after their first frame.
        RunFrames(2);
        // This flag is static, so a value left over from an earlier test would spoil the checks on
        // it; each test has to start with a map that scrolls.
        ASSERT_FALSE(kit::MapCamera::DragBlocked);
    }

    void TearDown() override {
        // The base class goes first, so the runtime shuts down while the opener and the lists
        // above are still there. The two settings after it are process-wide and would otherwise
        // reach into the next test.
        ShellBackendTest::TearDown();
        engine::Application::SetOpenerForTests({});
        images::RemoteImage::SetCacheFolder({});
    }

    // Needs the "game" scene loaded, since neither the object nor the component is checked for
    // null.
    engine::Button* MapButton() const {
        return engine::SceneManager::GetSceneByName("game")
            .FindGameObject("CrossSellingButton")
            ->GetComponent<engine::Button>();
    }
    CrossSellingButton* MapButtonComponent() const {
        return MapButton()->GetGameObject()->GetComponent<CrossSellingButton>();
    }

    // Taps "Mais jogos" and waits until the overlay has loaded and its title data has been
    // answered (with `banners` banners made).
    void OpenOverlay(const char* scene, std::size_t banners) {
        // The fatal assertions here only leave this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(MapButton()->Label(), "Mais jogos");
        ASSERT_TRUE(MapButton()->Click());
        // Dragging is blocked by the click itself, before the overlay's scene has loaded.
        EXPECT_TRUE(kit::MapCamera::DragBlocked);
        ASSERT_TRUE(RunUntil([scene] { return IsLoaded(scene); }, 10));
        // The result is not checked here because the assertions below say more precisely what is
        // missing. With `banners` at 0 the wait ends as soon as there is a view.
        RunUntil([&] { return View() && View()->Items().size() >= banners; }, 1000);
        // Late answers would show up here.
        RunFrames(5);
        ASSERT_NE(View(), nullptr);
        // An exact count, so a banner too many fails just like one too few.
        ASSERT_EQ(View()->Items().size(), banners);
    }

    // Null while no overlay is loaded; it is looked up anew each time, so no pointer outlives its
    // scene.
    static UICrossSelling* View() { return engine::FindObjectOfType<UICrossSelling>(); }

    int Count(const std::vector<std::string>& names, const char* name) const {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    // Clicks "Fechar" once; the overlay goes and the map scrolls again.
    void CloseOnce(const char* scene) {
        engine::Button* close = View()->buttonClose.Get();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->Label(), "Fechar");
        ASSERT_TRUE(close->Click());
        // The map is released in the click, while the scene itself takes some frames to unload.
        EXPECT_FALSE(kit::MapCamera::DragBlocked);
        ASSERT_TRUE(RunUntil([scene] { return !IsLoaded(scene); }, 10));
        RunFrames(2);
        // Counted over the whole test, so a test can close the same overlay through here only
        // once.
        EXPECT_EQ(Count(unloads, scene), 1);
        EXPECT_EQ(View(), nullptr);
    }

    std::vector<std::string> opened;
    std::vector<std::string> loads;
    std::vector<std::string> unloads;
};

// Follows one overlay from opening to closing: links, placement, listeners, then the pictures'
// arrival, fade and caching.
TEST_F(CrossSellingTest, BannersComeInTheTitleDataOrderAndATapOpensTheirAndroidLink) {
    const std::filesystem::path cache = DataDir() / "image-cache";
    // Set before the overlay opens, so that its downloads go to a folder which starts empty and
    // disappears with the test's data.
    images::RemoteImage::SetCacheFolder(cache);
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 3));
    const auto& items = View()->Items();
    for (const auto& item : items) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->GetGameObject()->ActiveInHierarchy());
        // Tapping in list order makes the order of `opened` prove the order of the banners.
        ASSERT_TRUE(item->GetGameObject()->GetComponent<engine::Button>()->Click());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.example.gameone",
                          "https://play.google.com/store/apps/details?id=com.example.gametwo",
                          "market://details?id=com.example.gamethree"}));
    // The items side by side, and the hidden template besides.
    const auto rect = [](const auto& item) {
        return engine::InterfaceLayout::Current().ScreenRect(*item->GetGameObject());
    };
    // Strictly less, so there has to be a gap between the two; the equal y below puts them in one
    // row.
    EXPECT_LT(rect(items[0]).x + rect(items[0]).width, rect(items[1]).x);
    EXPECT_EQ(rect(items[0]).y, rect(items[1]).y);
    EXPECT_FALSE(View()->itemTemplate->GetGameObject()->ActiveSelf());
    // The tap sound and one close listener however many banners: a click closes once.
    EXPECT_EQ(View()->buttonClose->OnClick.ListenerCount(), 2u);

    // The pictures arrive from the backend's /static/ over the loading placeholder, each fading
    // in over a second, and are kept in the device cache. Whenever the first one arrived, its
    // out-quad fade is at 1 - (1 - t)² after t seconds: the time read back from the opacity
    // follows the clock.
    const auto arrived = [](const ItemCrossSelling& item) {
        // Anything other than the loading placeholder counts as arrived; the size of the picture
        // is checked further down.
        const auto* image = item.GetGameObject()->GetComponent<engine::Image>();
        return image->sprite && image->sprite->GetTexture() != item.loadingPlaceHolder;
    };
    // Solves the fade's formula for t: an opacity of 0.75 gives 1 - sqrt(0.25) = 0.5 seconds.
    const auto fadedFor = [](const ItemCrossSelling& item) {
        const float opacity = item.GetGameObject()->GetComponent<engine::Image>()->Color.a;
        return 1 - std::sqrt(1 - opacity);
    };
    ASSERT_TRUE(RunUntil([&] { return arrived(*items[0]); }, 2000));
    const float fadedBefore = fadedFor(*items[0]);
    // Leaves room for the next step: from below 0.5, another 0.3 seconds ends below 0.8, before
    // the fade reaches its end and stops following the clock.
    ASSERT_LT(fadedBefore, 0.5f);
    RunSeconds(0.3);
    // RunSeconds stops on a whole frame at or after the time asked for, and the tolerance takes up
    // that excess.
    EXPECT_NEAR(fadedFor(*items[0]) - fadedBefore, 0.3f, 0.02f);
    // Together with the 0.3 seconds before, this is longer than the whole fade, however far it had
    // come.
    RunSeconds(1);
    EXPECT_FLOAT_EQ(items[0]->GetGameObject()->GetComponent<engine::Image>()->Color.a, 1);
    for (const auto& item : items) {
        ASSERT_TRUE(RunUntil([&] { return arrived(*item); }, 2000));
        const auto* image = item->GetGameObject()->GetComponent<engine::Image>();
        // The portrait overlay's pictures are upright; the landscape one measured in the download
        // test is 480 by 240.
        EXPECT_EQ(image->sprite->GetRect().width, 240);
        EXPECT_EQ(image->sprite->GetRect().height, 480);
    }
    // Counts the folder's entries: one for each of the three banners and no leftovers beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache),
                            std::filesystem::directory_iterator()),
              3);
    EXPECT_EQ(CountErrors(), 0);
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

// Resizes the screen under an open overlay and checks that the banners stay inside the panel,
// clear of the close button, and are scaled up until they fill their area or reach MAX_SCALE.
TEST_F(CrossSellingTest, BannersScaleToFillTheirOverlayOnEveryScreen) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 3));
    engine::InterfaceLayout& layout = engine::InterfaceLayout::Current();
    // Kept across the resizes, which is valid only while the overlay stays open; hence the check
    // on View in each round.
    const engine::GameObject* list = View()->transformParent->GetGameObject();
    struct Case {
        int width, height;
    };
    // A small phone, the reference phone, a 10" tablet (upright: turning closes the overlay).
    for (const Case c : {Case{720, 1280}, Case{1080, 2340}, Case{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine::Screen::SetSize(c.width, c.height);
        // The frame lets the layout and the banners' scale follow the new size before anything is
        // measured.
        RunFrames(1);
        ASSERT_NE(View(), nullptr);
        ASSERT_NE(layout.Find(*list), nullptr);
        const engine::Rect area = layout.ScreenRect(*list);
        // The same rectangle computed by hand, from the local one through the screen transform,
        // has to agree with what ScreenRect returns.
        const engine::Rect scaledArea =
            layout.Find(*list)->toScreen.Apply(layout.Find(*list)->local);
        EXPECT_EQ(scaledArea, area);
        // The banners' extent, which reaches the area's edges on one side or the other.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        // The starting values lie far outside the screens used here, so the first banner replaces
        // all four.
        for (const auto& item : View()->Items()) {
            const engine::Rect r = layout.ScreenRect(*item->GetGameObject());
            left = std::min(left, r.x);
            right = std::max(right, r.x + r.width);
            bottom = std::min(bottom, r.y);
            top = std::max(top, r.y + r.height);
        }
        // The close button's parent serves as the panel that has to contain the banners.
        const engine::Rect panel =
            layout.ScreenRect(*View()->buttonClose->GetTransform()->GetParent()->GetGameObject());
        EXPECT_GE(left, panel.x);
        EXPECT_LE(right, panel.x + panel.width);
        // y grows upwards, so the button's y plus its height is its top edge, and the lowest
        // banner has to start above it.
        EXPECT_GT(bottom, layout.ScreenRect(*View()->buttonClose->GetGameObject()).y +
                              layout.ScreenRect(*View()->buttonClose->GetGameObject()).height)
            << "above the close button";
        EXPECT_LE(top, panel.y + panel.height);
        const float scale = list->GetTransform()->LocalScale->x;
        EXPECT_LE(scale, UICrossSelling::MAX_SCALE);
        // At the upper limit the banners may be smaller than their area, so filling it is required
        // only below that limit.
        if (scale < UICrossSelling::MAX_SCALE) {
            const engine::Rect unscaled = layout.Find(*list)->local;
            // The transform already contains the list's own scale, and dividing it out gives the
            // pixels of an unscaled unit. With a transform of 3 and a scale of 1.5 that is 2, so
            // an area 400 units wide measures 800 pixels.
            const float pixelsPerUnit = layout.Find(*list)->toScreen.x / scale;
            // One side is enough, because the scale stops growing at whichever edge is reached
            // first; a pixel is allowed for rounding.
            EXPECT_TRUE(std::abs((right - left) - unscaled.width * pixelsPerUnit) < 1 ||
                        std::abs((top - bottom) - unscaled.height * pixelsPerUnit) < 1)
                << "the banners fill their area's width or height";
        }
    }
}

TEST_F(CrossSellingTest, ATapWhileTheOverlayIsOpenLoadsNoSecondCopy) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 3));
    // The button still accepts the click, so what is tested is its handling of it, not a disabled
    // button.
    ASSERT_TRUE(MapButton()->Click());
    RunFrames(5);
    // `loads` covers the whole test, so the 1 is the first opening and the second tap added
    // nothing.
    EXPECT_EQ(Count(loads, VERTICAL), 1);
    EXPECT_EQ(View()->Items().size(), 3u);
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

TEST_F(CrossSellingTest, TurningToLandscapeClosesThePortraitOverlayAndOpensNoOther) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 3));
    // Wider than high, which makes the screen landscape while the portrait overlay is open.
    engine::Screen::SetSize(2340, 1080);
    ASSERT_TRUE(RunUntil([] { return !IsLoaded(VERTICAL); }, 10));
    EXPECT_FALSE(kit::MapCamera::DragBlocked);
    RunFrames(5);
    // Looks at the recorded loads and not at IsLoaded, so an overlay that opened and closed again
    // in between would be noticed too.
    EXPECT_EQ(Count(loads, HORIZONTAL), 0);

    // The next tap opens the landscape overlay; landscape reported again changes nothing.
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(HORIZONTAL, 3));
    EXPECT_EQ(View()->Items()[0]->GetGameObject()->GetComponent<engine::Button>()->Click(), true);
    EXPECT_EQ(opened.back(), "https://play.google.com/store/apps/details?id=com.example.gameone");
    // Invoked directly, so the listeners hear the orientation again without any change of the
    // screen's size.
    kit::MapCamera::OrientationChanged.Invoke(engine::ScreenOrientation::LandscapeLeft);
    RunFrames(5);
    EXPECT_TRUE(IsLoaded(HORIZONTAL));
    EXPECT_TRUE(kit::MapCamera::DragBlocked);
    // Rules out an overlay that closed and came back, which the IsLoaded check above could not
    // tell apart.
    EXPECT_EQ(Count(unloads, HORIZONTAL), 0);

    // Back to portrait: that one goes as well.
    engine::Screen::SetSize(1080, 2340);
    ASSERT_TRUE(RunUntil([] { return !IsLoaded(HORIZONTAL); }, 10));
    EXPECT_FALSE(kit::MapCamera::DragBlocked);
}

// An orientation with no overlay of its own opens nothing and leaves the map scrolling, since
// nothing else would switch it on again.
TEST_F(CrossSellingTest, AnOrientationWithoutAnOverlayOpensNothingAndTheMapStillScrolls) {
    for (const auto orientation :
         {engine::ScreenOrientation::Unknown, engine::ScreenOrientation::PortraitUpsideDown}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        // Set directly on the component, since these tests have no screen size that stands for
        // such an orientation.
        MapButtonComponent()->_orientation = orientation;
        ASSERT_TRUE(MapButton()->Click());
        // Checked right after the click, the moment at which OpenOverlay expects the map to be
        // blocked for the other orientations.
        EXPECT_FALSE(kit::MapCamera::DragBlocked);
        RunFrames(5);
        EXPECT_EQ(Count(loads, VERTICAL) + Count(loads, HORIZONTAL), 0);
    }
}

// Checks the subscription twice over: by the number of listeners and by whether an event changes
// the button's orientation.
TEST_F(CrossSellingTest, TheButtonFollowsTheKitsOrientationOnlyWhileEnabled) {
    CrossSellingButton* button = MapButtonComponent();
    // Other objects may listen as well, so the checks compare with this number instead of
    // expecting a fixed one.
    const std::size_t listeners = kit::MapCamera::OrientationChanged.ListenerCount();
    button->SetEnabled(false);
    EXPECT_EQ(kit::MapCamera::OrientationChanged.ListenerCount(), listeners - 1);
    kit::MapCamera::OrientationChanged.Invoke(engine::ScreenOrientation::LandscapeLeft);
    // Still the portrait it started with: the event sent while it was disabled did not reach it.
    EXPECT_EQ(button->_orientation, engine::ScreenOrientation::Portrait);

    button->SetEnabled(true);
    // Back to exactly the earlier number, so enabling subscribes once and not twice.
    EXPECT_EQ(kit::MapCamera::OrientationChanged.ListenerCount(), listeners);
    kit::MapCamera::OrientationChanged.Invoke(engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(button->_orientation, engine::ScreenOrientation::LandscapeLeft);
}

// Lists under each key, or whatever a case puts there; without a landscape list, none.
std::string Title(const std::string& vertical, const std::string& horizontal = {}) {
    // The ''' quotes are TOML's literal strings, which take the JSON with its double quotes and
    // backslashes as it stands; a list must not contain ''' itself. [title_data] comes last, so a
    // key added below still belongs to it.
    std::string title = "[currencies]\nGC = 0\nLF = 5\nLV = 1\n[title_data]\ncrossSelling = '''" +
                        vertical + "'''\n";
    if (!horizontal.empty()) {
        title += "crossSellingHorizontal = '''" + horizontal + "'''\n";
    }
    return title;
}

// The shipped lists hold the same games in the same order, so here each overlay has its own.
class TwoListsTest : public CrossSellingTest {
protected:
    // One banner against two: a mixed-up key already fails on the count in OpenOverlay, before the
    // links are compared.
    TwoListsTest()
        : CrossSellingTest(Title(R"([{"AndroidLink": "market://details?id=com.example.tall"}])",
                                 R"([{"AndroidLink": "market://details?id=com.example.wide"},
                                     {"AndroidLink": "market://details?id=com.example.wider"}])")) {
    }
};

TEST_F(TwoListsTest, EachOverlayShowsTheListUnderItsOwnKey) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 1));
    ASSERT_TRUE(View()->Items()[0]->GetGameObject()->GetComponent<engine::Button>()->Click());
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));

    engine::Screen::SetSize(2340, 1080);
    // Lets the turn reach the map button before the tap, which opens the overlay of the
    // orientation it knows.
    RunFrames(1);
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(HORIZONTAL, 2));
    for (const auto& item : View()->Items()) {
        ASSERT_TRUE(item->GetGameObject()->GetComponent<engine::Button>()->Click());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example.tall",
                                                "market://details?id=com.example.wide",
                                                "market://details?id=com.example.wider"}));
    ASSERT_NO_FATAL_FAILURE(CloseOnce(HORIZONTAL));
}

class EmptyListTest : public CrossSellingTest {
protected:
    // A valid list that happens to be empty, unlike the broken ones further down, so no error may
    // be logged.
    EmptyListTest() : CrossSellingTest(Title("[]")) {}
};

TEST_F(EmptyListTest, AnEmptyListOpensAnOverlayWithoutBannersThatStillCloses) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 0));
    EXPECT_EQ(CountErrors(), 0);
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

class OneBannerTest : public CrossSellingTest {
protected:
    // Pairs a picture path that cannot be loaded with a working link, to show that the one does
    // not affect the other.
    OneBannerTest()
        : CrossSellingTest(Title(R"([{"BannerLink": "{base}/static/missing.png",
                                     "AndroidLink": "market://details?id=com.example.one"}])")) {}
};

TEST_F(OneBannerTest, AMissingMemberIsEmptyAndAPictureThatFailsShowsTheErrorPlaceholder) {
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 1));
    ItemCrossSelling* item = View()->Items()[0].Get();
    const auto* image = item->GetGameObject()->GetComponent<engine::Image>();
    // The failure arrives some frames later, so the test waits for the error placeholder to
    // replace whatever was shown before.
    ASSERT_TRUE(RunUntil(
        [&] { return image->sprite && image->sprite->GetTexture() == item->errorPlaceHolder; },
        2000));
    // The banner keeps its link even though its picture failed.
    ASSERT_TRUE(item->GetGameObject()->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.example.one"});
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

// Title data that is no list of banners, and a request that fails: no banner, no second
// attempt, and "Fechar" still closes the overlay and lets the map scroll.
struct BrokenCase {
    const char* name;
    const char* value;     // under "crossSelling"; null: no such key
    bool requestFails;     // GetTitleData answers with an error
    const char* errorLine; // from the overlay; the PlayFab client logs a failed request itself
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenListTest : public CrossSellingTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    // A null value leaves out the whole [title_data] table, so the key is absent and not merely
    // empty.
    BrokenListTest()
        : CrossSellingTest(GetParam().value
                               ? Title(GetParam().value)
                               : std::string("[currencies]\nGC = 0\nLF = 5\nLV = 1\n")) {}
};

TEST_P(BrokenListTest, NoBannerIsMadeAndTheOverlayStillCloses) {
    // Injected after SetUp has logged in, and for this one operation only, so the failure hits the
    // overlay's request.
    if (GetParam().requestFails) {
        Fail("GetTitleData", "ServiceUnavailable");
    }
    // Drops what the start and the login logged, so the counts below concern the overlay alone.
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(OpenOverlay(VERTICAL, 0));
    if (GetParam().errorLine) {
        EXPECT_EQ(CountLog(GetParam().errorLine), 1);
    }
    // Exactly one error: the trouble is reported, and it is reported once.
    EXPECT_EQ(CountErrors(), 1) << ::testing::PrintToString(ErrorLines());
    ASSERT_NO_FATAL_FAILURE(CloseOnce(VERTICAL));
}

// Banners are numbered from 1 in the messages, so the 7 at index 1 is "banner 2". The element
// before it is well formed, yet no banner is expected: one bad element rejects the whole list.
// RequestFails has a valid list, so its error can come only from the request. The names become
// part of the test names and may hold only letters, digits and underscores.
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

// Calls the download of both controllers directly, without an overlay: a picture that exists,
// answers that are no picture, an address nobody serves, and no owner at all.
TEST_F(CrossSellingTest, GetRemoteTextureGivesTheTextureOrAFailure) {
    struct Case {
        const char* path;
        bool found;
    };
    // An empty component is enough to own the downloads, as the test needs nothing else from it.
    struct Owner : engine::Component {};
    auto* component = MakeScene("Downloads").CreateGameObject("Owner")->AddComponent<Owner>();
    for (const Case& c : {Case{"/static/banner-horizontal-1.png", true},
                          Case{"/static/missing.png", false}, Case{"/Client/Nothing", false}}) {
        SCOPED_TRACE(c.path);
        auto download =
            CrossSellingHController::GetRemoteTexture(component, Backend().Address() + c.path);
        RunFrames(1);
        EXPECT_FALSE(download->IsDone()) << "a download takes frames";
        ASSERT_TRUE(RunUntil([&] { return download->IsDone(); }, 2000));
        // A failure comes back as a result that is not Ok, so `found` is compared for the good and
        // the bad paths alike.
        ASSERT_EQ(download->GetResult().Ok(), c.found);
        if (c.found) {
            EXPECT_EQ(download->GetResult().Value()->Width, 480);
            EXPECT_EQ(download->GetResult().Value()->Height, 240);
        }
    }
    // Nothing is expected to listen on port 1, so here the connection itself fails, where the
    // cases above got an answer from the backend.
    auto refused = CrossSellingController::GetRemoteTexture(component, "https://127.0.0.1:1/x.png");
    ASSERT_TRUE(RunUntil([&] { return refused->IsDone(); }, 2000));
    EXPECT_FALSE(refused->GetResult().Ok());
    // Without an owner the download is already done when it is returned; no frame runs in between.
    EXPECT_TRUE(CrossSellingController::GetRemoteTexture(nullptr, "x")->IsDone());
    // The failed downloads above are reported through their results and leave no error in the log.
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
