// The prize screen in a menu with a real network manager: what the roll costs and when it can
// be pressed, the range it starts, the refund when the range cannot start, and the trial unlock
// of the previewed decoration.
#include "ProfileWorld.h"
#include "core/Log.h"
#include "core/Random.h"
#include "data/AdvertUnlockModal.h"
#include "data/DailyUnlockManager.h"
#include "data/RouletteModal.h"
#include "match/GameSettings.h"
#include "networking/NetworkManager.h"
#include "scene/GameObject.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace Vostrel;
using namespace Vostrel::Testing;

namespace
{
// Spliced into the menu below as the value of m_ShootingRangeLevel, so it must stay one complete
// JSON object. Its name and id are what the settings must show once the range starts.
const char* RANGE_LEVEL = R"({"m_Name": "Shooting range", "m_Id": "range", "m_SceneName": "Range",
    "m_Description": "Break a crate, win its colour.",
    "m_RulesProcessor": {"template": "rules/FreeForAll", "component": "FreeForAll"}})";

class Roulette : public ProfileWorld
{
protected:
    void SetUp() override
    {
        ProfileWorld::SetUp();
        // Runs after the base class has written its materials and mixer: the copy skips files that
        // exist, so the test's own versions win over the game's.
        CopyGameContent();
        // The two modal objects start inactive, so finding them needs a search that includes
        // inactive objects. The roll button is wired to the modal in the scene, so Press() tests
        // that wiring too. The unlock button has no click handler here, and its test calls the
        // modal directly.
        WriteMenu(std::string(MENU_LIBRARIES) + R"(, {"type": "PlayerDataManager"})", std::string(R"(
            {"name": "Daily", "components": [{"type": "DailyUnlockManager"}]},
            {"name": "GameSettings", "components": [{"type": "GameSettings",
                "m_MapList": {"asset": "match/MapList"}, "m_SinglePlayerMapList": {"asset": "match/SinglePlayerMapList"},
                "m_ModeList": {"asset": "match/ModeList"}}]},
            {"name": "NetworkManager", "components": [{"type": "NetworkManager",
                "m_NetworkPlayerTemplate": {"template": "networking/NetworkPlayer"}}]},
            {"name": "Adverts", "components": [{"type": "VostrelAdvertController"}]},
            {"name": "AdUnlock", "active": false, "components": [{"type": "AdvertUnlockModal"}]},
            {"name": "Roulette", "active": false, "components": [{"type": "RouletteModal",
                "m_CurrencyPrompt": {"path": "Roulette/Prompt", "component": "Text"},
                "m_RollButton": {"path": "Roulette/Roll", "component": "Button"},
                "m_UnlockButton": {"path": "Roulette/Unlock", "component": "Button"},
                "m_AdUnlockModal": {"path": "AdUnlock", "component": "AdvertUnlockModal"},
                "m_ShootingRangeLevel": )") + RANGE_LEVEL + R"(}],
             "children": [
                {"name": "Prompt", "components": [{"type": "Text"}]},
                {"name": "Roll", "components": [{"type": "Button", "m_OnClick": [
                    {"m_Target": {"path": "Roulette", "component": "RouletteModal"}, "m_Method": "OnRollButtonClicked"}]}]},
                {"name": "Unlock", "components": [{"type": "Button"}]}]})");
        // An empty scene is enough, since the test only asks whether it became the active one.
        WriteScene("Range", R"({"objects": []})");
        Boot();
        // The network manager comes with the menu scene, so it can be configured only after the
        // boot.
        net().SetNetworkPort(0);
        net().SetServerBindAddress("127.0.0.1");
    }
    void TearDown() override
    {
        // The manager is missing when the setup stopped before the boot, hence the test for null.
        // The connection is closed while the world still exists.
        if (Networking::NetworkManager* manager = Networking::NetworkManager::s_Instance())
            manager->Disconnect();
        ProfileWorld::TearDown();
    }

    // The argument includes inactive objects; without it the closed modal would not be found.
    UI::RouletteModal& modal() { return *world().FindObjectOfType<UI::RouletteModal>(true); }
    Engine::UI::Button& RollButton() { return *modal().m_RollButton; }
    Networking::NetworkManager& net() { return *Networking::NetworkManager::s_Instance(); }
    Data::DailyUnlockManager& daily() { return *Data::DailyUnlockManager::s_Instance(); }
    // Removes the whole balance before adding, so the result is exactly the given number whatever
    // was there before.
    void SetGears(int gears)
    {
        profile().RemoveCurrency(profile().currency());
        profile().AddCurrency(gears);
    }
    // Looks before each frame and once more after the last: a condition that already holds costs
    // no frame, and one met by the last frame still counts. The default of 120 frames is two
    // seconds of game time.
    bool RunUntil(const std::function<bool()>& predicate, int frames = 120)
    {
        for (int i = 0; i < frames && !predicate(); ++i)
            RunFrames(1);
        return predicate();
    }
};
} // namespace

TEST_F(Roulette, TheRollNeedsTheFullPriceAndTakesItIntoTheShootingRange)
{
    // One gear short of the price of 100, the nearest balance that must be refused.
    SetGears(99);
    modal().Show();
    EXPECT_TRUE(modal().gameObject().activeSelf());
    EXPECT_EQ(modal().m_CurrencyPrompt->text(), "100");
    EXPECT_FALSE(RollButton().interactable());
    // Pressing a button that is not interactable must do nothing, so the balance stays at 99.
    RollButton().Press();
    EXPECT_EQ(profile().currency(), 99);

    SetGears(100);
    // The button's state is worked out when the screen is shown, so a changed balance needs
    // another Show.
    modal().Show();
    ASSERT_TRUE(RollButton().interactable());
    RollButton().Press();
    EXPECT_EQ(profile().currency(), 0);
    EXPECT_EQ(Saved().currency, 0);
    // The charge, the closed screen and the chosen level are all checked before another frame
    // runs. Only the scene change needs frames.
    EXPECT_FALSE(modal().gameObject().activeSelf());
    EXPECT_EQ(GameSettings::s_Instance()->map()->id(), "range");
    EXPECT_EQ(GameSettings::s_Instance()->mode()->modeName(), "Shooting range");
    EXPECT_TRUE(GameSettings::s_Instance()->isSinglePlayer());
    EXPECT_TRUE(RunUntil([&] { return world().activeSceneName() == "Range"; }))
        << "the local player joined and the game scene loaded";
}

TEST_F(Roulette, AStaleRollButtonChecksThePriceAgain)
{
    SetGears(100);
    modal().Show();
    ASSERT_TRUE(RollButton().interactable());
    profile().RemoveCurrency(50); // spent elsewhere while the screen was open
    // The button still looks pressable, so the click arrives and the handler itself must compare
    // 50 with 100. It takes nothing, starts no network and switches the button off.
    RollButton().Press();
    EXPECT_EQ(profile().currency(), 50);
    EXPECT_FALSE(RollButton().interactable());
    EXPECT_EQ(net().state(), Networking::NetworkState::Inactive);
}

TEST_F(Roulette, ARangeThatCannotStartRefundsTheRoll)
{
    // Each row spoils one condition for starting the range and names the reason the log must give.
    // The second row wipes the level for the rest of the test, so a row that needs a level has to
    // stand before it.
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"a network game already running", [this] { net().StartMultiplayerServer(nullptr); },
         "Network currently active"},
        {"no range level", [this] { modal().m_ShootingRangeLevel = Map::SinglePlayerMapDetails(); },
         "no shooting-range level"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.arrange();
        // More than the price, so the charge goes through: 130 falls to 30 and the refund brings
        // it back to 130. The remaining balance alone could also mean that nothing was charged, so
        // the log must speak of a refund.
        SetGears(130);
        modal().Show();
        Engine::LogCapture log;
        RollButton().Press();
        EXPECT_EQ(profile().currency(), 130);
        EXPECT_EQ(Saved().currency, 130);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.reason));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "refunded"));
        EXPECT_TRUE(modal().gameObject().activeSelf());
        EXPECT_TRUE(RollButton().interactable());
        // Ends the server of the first row; otherwise the next row would fail for the same reason
        // and not for its own.
        net().Disconnect();
        RunFrames(2);
    }
}

TEST_F(Roulette, TheAdvertUnlockStaysHiddenWhileAdvertsAreUnsupported)
{
    // Asks for the hat in its third colour, a valid prize, so only the missing advert support can
    // withhold it.
    modal().Show(1, 2);
    EXPECT_FALSE(modal().m_UnlockButton->gameObject().activeSelf());
    EXPECT_FALSE(modal().m_UnlockButton->interactable());
    EXPECT_EQ(modal().m_PrizeIndex, -1) << "no prize is offered";
}

TEST_F(Roulette, TheTrialUnlockTakesTheWatchedColourOrOneOfTheDecorations)
{
    // Set by hand, because Show offers no prize while adverts are unsupported. Decoration 1 is the
    // hat and colour 2 the last of its three.
    modal().m_PrizeIndex = 1;
    modal().m_PrizeColourIndex = 2;
    modal().OnWatchAdvertClicked();
    auto* advert = world().FindObjectOfType<UI::AdvertUnlockModal>(true);
    ASSERT_TRUE(advert->gameObject().activeSelf());
    advert->m_AdvertSuccess(); // what a finished advert would call
    EXPECT_TRUE(daily().IsItemTempUnlocked("hat"));
    EXPECT_EQ(daily().GetTempUnlockedColour(), 2);
    EXPECT_EQ(Saved().tempUnlockId, "hat");
    Engine::LogCapture log;
    advert->m_AdvertFailed();
    EXPECT_TRUE(log.Contains("Advert failure"));

    std::set<int> drawn;
    for (int seed = 1; seed <= 40; ++seed)
    {
        // Fixed seeds make the draws the same on every run.
        Engine::Random::Seed(seed);
        // -1 means no colour was watched, so the unlock draws one itself. The decoration is still
        // the hat chosen above.
        modal().m_PrizeColourIndex = -1;
        modal().UnlockTempItem();
        drawn.insert(daily().GetTempUnlockedColour());
    }
    // Equality of the sets checks both sides: no index outside 0 to 2 was drawn, and none of the
    // three was left out.
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << "a colour of the hat's three, each of them in time";
}

TEST_F(Roulette, AcceptingThePrizeOwnsTheDecorationAndItsColour)
{
    modal().Show();
    // Set after Show, so that Show cannot overwrite the choice. Decoration 2 is the flag, whose
    // only colour has index 0.
    modal().m_PrizeIndex = 2;
    modal().m_PrizeColourIndex = 0;
    modal().OnAcceptButtonClicked();
    EXPECT_TRUE(profile().IsDecorationUnlocked(2));
    EXPECT_TRUE(profile().IsColourUnlockedForDecoration(2, 0));
    EXPECT_TRUE(Saved().decorations[2].unlocked);
    EXPECT_FALSE(modal().gameObject().activeSelf());
}
