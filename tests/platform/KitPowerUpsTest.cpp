// The kit's power-ups menus: the boosters on sale with their prices and the player's stock and
// gems, and a purchase that spends the gems through the currency manager, or is refused.
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/GameScene.hpp"
#include "platform/kit/PowerUpsMenu.hpp"
#include "support/EngineTest.hpp"

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::PlayerPrefs;
using kit::BoosterType;
using kit::PowerUpsMenu;

// The listener is created by the factory and handed over, so tests hold no pointer to it; it
// records here instead. The fixture's destructor empties the list for the next test.
std::vector<int> g_gemChanges;

// Records the signed change in gems and ignores the other events.
class GemsListener final : public kit::ICurrencyListener {
public:
    void OnCreated() override {}
    void OnFirstFrame() override {}
    void OnGemsChanged(int appliedDelta) override { g_gemChanges.push_back(appliedDelta); }
    void OnLivesChanged(int) override {}
};

class KitPowerUpsTest : public testing_support::EngineTest {
protected:
    // The factory, the scene and the store are static state, so all three are set up before
    // OpenMenu loads the game. The store is a real file, because one test closes it and reads it
    // back.
    KitPowerUpsTest() {
        kit::CurrencyManager::SetListenerFactory([] { return std::make_unique<GemsListener>(); });
        engine::SceneManager::RegisterScene("game", kit::BuildGameScene);
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(PlayerPrefs::Open(DataDir() / "prefs.sqlite"));
    }
    // Undoes the static set-up: an empty factory replaces this one, the recorded changes go, and
    // the store is closed.
    ~KitPowerUpsTest() override {
        kit::CurrencyManager::SetListenerFactory({});
        g_gemChanges.clear();
        PlayerPrefs::Close();
    }

    // The game over the store file, holding `gems`, with the portrait menu open.
    PowerUpsMenu* OpenMenu(int gems) {
        // The balance is stored before the scene loads, so the game starts with it. Anything else
        // a test wants in the store also has to be written before this helper is called.
        PlayerPrefs::SetInt(kit::CurrencyManager::GEMS_KEY, gems);
        PlayerPrefs::Save();
        engine::SceneManager::LoadSceneAsync("game");
        EXPECT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        m_game = engine::SceneManager::GetSceneByName("game");
        auto* menu = m_game.FindGameObject("PowerUpsPortrait")->GetComponent<PowerUpsMenu>();
        menu->Open();
        // The frame after opening gives the menu the chance to bring its texts up to date before
        // the test reads them.
        RunFrames(1);
        return menu;
    }

    static std::string Shown(const engine::Ref<engine::Text>& text) { return text->GetText(); }
    static bool Refused(const PowerUpsMenu& menu) {
        return menu.refusal->GetGameObject()->ActiveInHierarchy();
    }

    engine::Scene m_game;
};

TEST_F(KitPowerUpsTest, BothMenusOfferEachBoosterWithItsPicturePriceStockAndABuyButton) {
    // Only the colour bomb gets a stock; the plain bomb has no key written, and its row must show
    // 0.
    PlayerPrefs::SetInt("Booster.ColorBomb", 2);
    PowerUpsMenu* portrait = OpenMenu(7);
    EXPECT_EQ(Shown(portrait->gemsText), "Suas gemas: 7");
    EXPECT_FALSE(Refused(*portrait));
    // OpenMenu opens the portrait menu only, so the landscape one is opened here and given its own
    // frame.
    auto* landscape = m_game.FindGameObject("PowerUpsLandscape")->GetComponent<PowerUpsMenu>();
    landscape->Open();
    RunFrames(1);
    for (const PowerUpsMenu* menu : {portrait, landscape}) {
        SCOPED_TRACE(menu->GetGameObject()->GetName());
        for (const auto& [kind, texts] :
             {std::pair{BoosterType::Bomb,
                        std::vector<std::string>{"Bomba", "5 gemas", "Você tem: 0"}},
              {BoosterType::ColorBomb, {"Bomba colorida", "15 gemas", "Você tem: 2"}}}) {
            SCOPED_TRACE(std::string(kit::BoosterTypeName(kind)));
            engine::Button* buy = menu->BuyButton(kind);
            ASSERT_NE(buy, nullptr);
            EXPECT_EQ(buy->Label(), "Comprar");
            // The row the button sits on.
            engine::Transform* row = buy->GetTransform()->GetParent();
            std::vector<std::string> shown;
            // Only the row's direct children are read, in their order, and the result must equal
            // the expected list exactly. A text added to the row, or moved within it, therefore
            // has to be reflected in the table above.
            for (engine::Transform* child : row->GetChildren()) {
                if (const auto* text = child->GetGameObject()->GetComponent<engine::Text>()) {
                    shown.push_back(text->GetText());
                }
            }
            EXPECT_EQ(shown, texts);
            EXPECT_NE(row->GetGameObject()->GetComponentInChildren<engine::Image>()->sprite,
                      nullptr)
                << "the booster's picture";
        }
    }
    EXPECT_EQ(CountErrors(), 0);
}

// One balance runs through all the steps, so their order matters: 20 - 15 leaves 5, too little for
// a second colour bomb but just enough for a bomb at 5, and the last bomb is refused at 0.
TEST_F(KitPowerUpsTest, APurchaseSpendsThePriceAndAddsTheBoosterInOneFlushOrIsRefusedWhole) {
    PowerUpsMenu* menu = OpenMenu(20);
    struct Step {
        BoosterType kind;
        bool bought;
        int gemsAfter;
    };
    for (const Step& step : {Step{BoosterType::ColorBomb, true, 5},
                             {BoosterType::ColorBomb, false, 5},
                             {BoosterType::Bomb, true, 0},
                             {BoosterType::Bomb, false, 0}}) {
        SCOPED_TRACE(std::string(kit::BoosterTypeName(step.kind)));
        ASSERT_TRUE(menu->BuyButton(step.kind)->Click());
        RunFrames(1);
        // Checked after successes too: the third step follows a refusal, so a purchase that goes
        // through has to take the message away.
        EXPECT_EQ(Refused(*menu), !step.bought);
        EXPECT_EQ(Shown(menu->gemsText), "Suas gemas: " + std::to_string(step.gemsAfter));
        if (!step.bought) {
            EXPECT_EQ(menu->refusal->GetGameObject()->GetComponent<engine::Text>()->GetText(),
                      "Gemas insuficientes!");
        }
    }
    // Only the purchases reached the currency manager's integration.
    EXPECT_EQ(g_gemChanges, (std::vector<int>{-15, -5}));
    // Each booster was bought once and refused once, so a stock of 2 would mean that a refused
    // purchase still added its booster.
    EXPECT_EQ(Shown(menu->rows[0].stock), "Você tem: 1");
    EXPECT_EQ(Shown(menu->rows[1].stock), "Você tem: 1");

    // What was flushed, read back.
    PlayerPrefs::Close();
    // Closing and opening the store again makes the checks below read the file. Gems and both
    // stocks must agree there, since a purchase saved by halves would show as spent gems without a
    // booster.
    ASSERT_TRUE(PlayerPrefs::Open(DataDir() / "prefs.sqlite"));
    EXPECT_EQ(PlayerPrefs::GetInt(kit::CurrencyManager::GEMS_KEY), 0);
    EXPECT_EQ(PowerUpsMenu::Stock(BoosterType::Bomb), 1);
    EXPECT_EQ(PowerUpsMenu::Stock(BoosterType::ColorBomb), 1);

    // Opened again, the menu no longer shows the last refusal.
    menu->Close();
    menu->Open();
    RunFrames(1);
    // The last step above was a refusal, so the message was showing when the menu closed.
    EXPECT_FALSE(Refused(*menu));
}

// The gems come from the currency manager and not from the menu, whose text must follow without
// being opened again: 3 + 5 = 8.
TEST_F(KitPowerUpsTest, TheGemsShownFollowAGainWhileTheMenuIsOpen) {
    PowerUpsMenu* menu = OpenMenu(3);
    m_game.FindGameObject("CurrencyManager")->GetComponent<kit::CurrencyManager>()->AddGems(5);
    RunFrames(1);
    EXPECT_EQ(Shown(menu->gemsText), "Suas gemas: 8");
    // A bomb costs 5, more than the 3 gems the menu opened with, so the purchase must count the
    // gain as well. Buy is called directly here and reports whether it went through.
    EXPECT_TRUE(menu->Buy(BoosterType::Bomb));
}

} // namespace
