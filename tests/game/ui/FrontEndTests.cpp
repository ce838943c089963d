/*
 * Drives the menus as a player would and checks what appears on screen. The layout suite opens the
 * panels and popups at several screen sizes and compares their button rectangles, while the
 * play-through runs script steps from the splash to a level in play, observing the loading cover
 * through events. The remaining tests cover a locked level and the errors of the script parser.
 * Tests that use the menu load it before touching the network manager or the menu instance,
 * because both are reached through instance pointers.
 */
#include "game/ui/MenuWorld.h"
#include "map/SinglePlayerMapList.h"
#include "networking/NetworkManager.h"
#include "scene/Clock.h"
#include "scene/Transform.h"
#include "tank/TankManager.h"
#include "ui/Button.h"
#include "ui/HUDController.h"
#include "ui/LevelSelect.h"
#include "ui/LoadingModal.h"
#include "ui/MainMenuUI.h"
#include "ui/RectTransform.h"
#include "ui/UISystem.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using namespace Vostrel::UI;
using VostrelTest::BRIEFING_START;
using VostrelTest::MenuWorld;

namespace
{
struct ScreenSize
{
    int width, height;
};

struct ScreenRect
{
    std::string path;
    // Stored as a low corner plus a size, in screen units.
    Engine::UI::Rect rect;
};

// The on-screen rectangles of the active buttons below `root`.
std::vector<ScreenRect> ButtonsOf(Engine::World& world, Engine::GameObject& root)
{
    auto& ui = Engine::UI::UISystem::Of(world);
    // Brings the rectangles up to date before they are read.
    ui.Layout();
    std::vector<ScreenRect> result;
    for (auto* button : root.GetComponentsInChildren<Engine::UI::Button>())
    {
        auto* rect = button->GetComponent<Engine::UI::RectTransform>();
        // Two opposite corners are enough for an axis-aligned button. Corners at (100, 50) and
        // (300, 90) become origin 100,50 and size 200x40.
        auto low = ui.LocalToScreen(*rect, rect->rect().min());
        auto high = ui.LocalToScreen(*rect, rect->rect().max());
        // A corner without a screen position gives no rectangle to compare, so the button is left
        // out of the result.
        if (!low || !high)
            continue;
        result.push_back({button->transform().Path(), {low->x, low->y, high->x - low->x, high->y - low->y}});
    }
    return result;
}

class MenuLayout : public ::testing::TestWithParam<ScreenSize>
{
};
} // namespace

TEST_P(MenuLayout, EveryButtonIsOnScreenAndNoneOverlap)
{
    const ScreenSize size = GetParam();
    MenuWorld menu;
    // Set before loading, so that the menu starts out at the tested size.
    menu.SetScreen(size.width, size.height);
    menu.Load();
    Networking::NetworkManager::s_Instance()->SetNetworkPort(0);
    menu.RunFor(0.6f);
    MainMenuUI& ui = *MainMenuUI::s_Instance();

    std::vector<Engine::GameObject*> screens;
    for (auto* panel : {ui.m_DefaultPanel.Get(), ui.m_SinglePlayerPanel.Get(), ui.m_LobbyPanel.Get(),
                        ui.m_ServerListPanel.Get(), ui.m_CreateGamePanel.Get(), ui.m_CustomizePanel.Get()})
        screens.push_back(panel);
    int checked = 0;
    auto check = [&](Engine::GameObject& screen)
    {
        const auto buttons = ButtonsOf(menu.world(), screen);
        // An empty list would skip the loops below and pass without testing a button.
        EXPECT_FALSE(buttons.empty()) << screen.name();
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const auto& r = buttons[i].rect;
            // Half a unit of slack absorbs rounding: on a 1280-wide screen a right edge at 1280.4
            // passes and one at 1281 fails.
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= size.width + 0.5f &&
                        r.y + r.height <= size.height + 0.5f)
                << buttons[i].path << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            // Starting after i compares each pair once and never a button with itself.
            for (size_t j = i + 1; j < buttons.size(); ++j)
            {
                const auto& q = buttons[j].rect;
                // The shared width is the smaller right edge minus the larger left edge. Spans
                // 100-300 and 280-400 share 300 - 280 = 20, while spans that lie apart give a
                // negative number. Both w and h must exceed the slack, so buttons that merely
                // touch do not count as overlapping.
                const float w = std::min(r.x + r.width, q.x + q.width) - std::max(r.x, q.x);
                const float h = std::min(r.y + r.height, q.y + q.height) - std::max(r.y, q.y);
                EXPECT_FALSE(w > 0.5f && h > 0.5f) << buttons[i].path << " overlaps " << buttons[j].path;
            }
            ++checked;
        }
    };
    for (auto* screen : screens)
    {
        // The panel is shown and a frame run before measuring, so the check sees the panel's
        // updated state.
        ui.ShowPanel(screen);
        menu.RunFrames(1);
        check(*screen);
    }
    // The second level is locked: its overlay is a button too.
    ui.ShowPanel(ui.m_SinglePlayerPanel.Get());
    menu.RunFrames(1);
    ASSERT_TRUE(menu.Play("press Menu/Panels/SinglePlayer/Next\n"));
    check(*ui.m_SinglePlayerPanel);
    ui.ShowSettingsModal();
    menu.RunFrames(1);
    // Each check covers one root only, so the buttons of a popup are not compared with those of
    // the screen behind it.
    check(*menu.world().Find("Menu/Settings"));
    ui.ShowInfoPopup("A message", [] {});
    menu.RunFrames(1);
    check(*menu.world().Find("Menu/InfoPopup"));
    // A mission's briefing, as the level spawns it.
    Engine::GameObject& briefing = menu.world().InstantiateTemplate("ui/MissionBriefing");
    menu.RunFrames(1);
    check(briefing);
    // The ten checks above could each be satisfied by a single button; this total also catches
    // screens that have lost most of theirs.
    EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080},
                                           ScreenSize{1024, 768}, ScreenSize{2560, 1080}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, hence the plain "1280x720" form.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Splash, main menu, single player, the first level, as a player clicks through them.
TEST(FrontEnd, PlayThroughFromTheSplashToAPlayableLevel)
{
    MenuWorld game;
    game.Load("Splash");
    ASSERT_TRUE(game.Play("wait-for Splash/Content/Title\n"
                          "expect-text Splash/Content/Prompt/Keys \"PRESS ANY KEY\"\n"
                          "wait 0.5\n"
                          "key escape\n"
                          "wait-for Menu/Panels/Home/Buttons/SinglePlayer\n"));
    Networking::NetworkManager::s_Instance()->SetNetworkPort(0);
    ASSERT_TRUE(game.Play("wait 0.6\n"
                          "press Menu/Panels/Home/Buttons/SinglePlayer\n"
                          "wait-for Menu/Panels/SinglePlayer/Card/Start\n"
                          "expect-text Menu/Panels/SinglePlayer/Card/LevelName \"1. DUNE RUN\"\n"
                          "press Menu/Panels/SinglePlayer/Card/Start\n"));
    // The level loads behind the cover: opaque when the scene changes, gone once play starts.
    LoadingModal* cover = LoadingModal::s_Instance();
    ASSERT_NE(cover, nullptr);
    // Stays at -1 if the scene never changes, which keeps that case apart from a hidden cover,
    // recorded as 0.
    float coverAtChange = -1;
    const auto watch = game.world().activeSceneChanged.Add(
        [&](const std::string&, const std::string&)
        { coverAtChange = cover->isShowing() ? cover->fader()->alpha() : 0.0f; });
    // Counted from before the level loads, so a repeated fade-out would show in the final
    // comparison with 1.
    int fadedOut = 0;
    cover->fadedOut.Add([&] { ++fadedOut; });
    TankControllers::TankManager* tank = nullptr;
    // Stops as soon as the tank exists in the level and gives up after 600 frames, so a failed
    // load cannot hang the test.
    for (int frame = 0; frame < 600 && !tank; ++frame)
    {
        game.RunFrames(1);
        if (game.world().activeSceneName() == "DuneRun")
            tank = game.world().FindObjectOfType<TankControllers::TankManager>();
    }
    // Removed before the next ASSERT, which can leave the test early, because the handler refers
    // to local variables.
    game.world().activeSceneChanged.Remove(watch);
    ASSERT_NE(tank, nullptr) << "scene " << game.world().activeSceneName();
    EXPECT_FLOAT_EQ(coverAtChange, 1.0f) << "the level loads behind an opaque loading screen";
    // The briefing first, the level frozen behind it; its START lets play begin.
    ASSERT_TRUE(game.Play("wait-for " + BRIEFING_START + "\n" +
                          "expect-text MissionBriefing/Canvas/Panel/LevelName \"DUNE RUN\"\n"
                          "expect-text MissionBriefing/Canvas/Panel/Rows \"MAIN OBJECTIVE\"\n"));
    game.RunFor(1);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
    // Accepts either no HUD at all or one that is still disabled.
    EXPECT_FALSE(HUDController::s_Instance() && HUDController::s_Instance()->hudEnabled());
    // The back key cannot pause (and so unfreeze) the level behind the briefing.
    ASSERT_TRUE(game.Play("key escape\nwait 0.2\nkey escape\nwait 0.2\n"));
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(game.Active(BRIEFING_START));
    ASSERT_TRUE(game.PressBriefingStart());
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(game.Active("MissionBriefing"));
    HUDController* hud = nullptr;
    // The instance is read again each frame because the HUD may not exist yet when play starts.
    for (int frame = 0; frame < 600 && !(hud && hud->hudEnabled()); ++frame)
    {
        game.RunFrames(1);
        hud = HUDController::s_Instance();
    }
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->hudEnabled()) << "the HUD shows once the level plays";
    EXPECT_EQ(fadedOut, 1);
    EXPECT_FALSE(cover->isShowing());
}

TEST(FrontEndContent, TheFirstLevelNeedsNoMedalsAndALockedLevelExplainsItself)
{
    MenuWorld menu;
    menu.Load();
    Networking::NetworkManager::s_Instance()->SetNetworkPort(0);
    menu.RunFor(0.6f);
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/SinglePlayer\n"));
    auto* select = menu.world().FindObjectOfType<LevelSelect>();
    ASSERT_NE(select, nullptr);
    // The steps below move on to the second level, so the list needs more than one.
    ASSERT_GT(select->m_MapList->Count(), 1);
    EXPECT_EQ((*select->m_MapList)[0].medalCountRequired(), 0);
    EXPECT_EQ(select->GetStartIndex(), 0);
    for (int i = 0; i < select->m_MapList->Count(); ++i)
        EXPECT_TRUE((*select->m_MapList)[i].image()) << "level " << i << " has a picture";
    ASSERT_TRUE(menu.Play("press Menu/Panels/SinglePlayer/Next\n"
                          "expect-text Menu/Panels/SinglePlayer/Card/LevelName \"2. LOCKED\"\n"
                          "press Menu/Panels/SinglePlayer/Card/Lock\n"
                          "expect-text Menu/InfoPopup/Card/Text \"Get more medals to unlock this level.\"\n"
                          "press Menu/InfoPopup/Card/Ok\n"
                          "press Menu/Panels/SinglePlayer/Previous\n"
                          "expect-text Menu/Panels/SinglePlayer/Card/LevelName \"1. DUNE RUN\"\n"));
    // The start button of a locked level cannot be pressed.
    ASSERT_TRUE(menu.Play("press Menu/Panels/SinglePlayer/Next\n"));
    // This step is meant to fail, so the script is set directly and its failure message read
    // afterwards.
    auto& script = menu.world().System<UIScript>();
    script.SetSteps(UIScript::Parse("\n# locked\npress Menu/Panels/SinglePlayer/Card/Start\n", "locked.ui"),
                    "locked.ui");
    menu.RunFrames(2);
    ASSERT_TRUE(script.failed());
    EXPECT_NE(script.failure().find("locked.ui:3:"), std::string::npos) << script.failure();
}

TEST(UIScriptParsing, BadLinesAreNamed)
{
    // Each row pairs a script with text its error must contain, including the file name and line
    // number.
    const char* cases[][2] = {
        {"jump now\n", "x.ui:1: unknown step 'jump'"},
        {"\nwait soon\n", "x.ui:2: expected seconds"},
        {"press\n", "x.ui:1: wrong number of arguments"},
        {"expect-text A \"open\n", "x.ui:1: a quote is not closed"},
        {"key enter\n", "x.ui:1: unknown key 'enter'"},
        {"expect-value A loud\n", "x.ui:1: expected a number, got 'loud'"},
        {"finger-down 0.5 1.5\n", "x.ui:1: expected a screen fraction 0..1, got '1.5'"},
        {"finger-up now\n", "x.ui:1: wrong number of arguments"},
        {"pad-button Z\n", "x.ui:1: unknown pad button 'Z'"},
        {"pad-button a\n", "x.ui:1: unknown pad button 'a'"},
        {"pad-button\n", "x.ui:1: wrong number of arguments"},
        {"pad-stick middle 0 1\n", "x.ui:1: expected left or right, got 'middle'"},
        {"pad-stick left 0\n", "x.ui:1: wrong number of arguments"},
        {"pad-stick right 0 -1.5\n", "x.ui:1: expected a stick position -1..1, got '-1.5'"},
        {"pad-stick left up 0\n", "x.ui:1: expected a stick position -1..1, got 'up'"},
        {"pad-trigger right 2\n", "x.ui:1: expected a trigger position 0..1, got '2'"},
        {"pad-trigger top 1\n", "x.ui:1: expected left or right, got 'top'"}};
    for (const auto& c : cases)
    {
        try
        {
            UIScript::Parse(c[0], "x.ui");
            // Reached only when Parse returns without throwing.
            ADD_FAILURE() << "no error for " << c[0];
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string(e.what()).find(c[1]), std::string::npos) << e.what();
        }
    }
    const auto steps = UIScript::Parse("# a comment\n\nexpect-text Menu/Title \"TWO WORDS\"\n", "x.ui");
    // An ASSERT, because the lines below index the first step.
    ASSERT_EQ(steps.size(), 1u);
    // Comments and blank lines yield no step but still advance the line number. The quoted
    // argument keeps its space and loses its quotes.
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].args[1], "TWO WORDS");
}
