/*
 * Drives the main menu scene: which page it opens on, its panel buttons, the wait for a game that
 * is still stopping, the popups and the banner. Most tests start from a loaded menu whose loading
 * cover has already faded; the page tests build their own world, because the return page must be
 * set before the scene loads. A test presses widgets through script lines or calls the menu
 * directly, advances frames, then reads back the panels, the cover and the network state.
 */
#include "app/Adverts.h"
#include "core/Errors.h"
#include "data/_AdSupervisor.h"
#include "game/ui/MenuWorld.h"
#include "networking/NetworkManager.h"
#include "scene/Transform.h"
#include "ui/Button.h"
#include "ui/LoadingModal.h"
#include "ui/LobbyInfoPanel.h"
#include "ui/MainMenuUI.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using namespace Vostrel::UI;
using VostrelTest::MenuWorld;

namespace
{
// ShownPanel and the page tests look only at these names, so a panel missing here would go
// unnoticed when it is open.
const char* kPanels[] = {"Home", "SinglePlayer", "Lobby", "ServerList", "CreateGame", "Customise"};

std::string PanelPath(const std::string& name)
{
    return "Menu/Panels/" + name;
}

class Menu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The return page is static and outlives a world, so it is reset before the scene loads
        // and again in TearDown.
        MainMenuUI::s_ReturnPage = MenuPage::Home;
        m_Menu.Load();
        net().SetNetworkPort(0);
        m_Menu.RunFor(0.6f); // the cover fades out
    }
    void TearDown() override { MainMenuUI::s_ReturnPage = MenuPage::Home; }
    Networking::NetworkManager& net() { return *Networking::NetworkManager::s_Instance(); }
    MainMenuUI& menu() { return *MainMenuUI::s_Instance(); }
    LoadingModal& cover() { return *LoadingModal::s_Instance(); }
    // Joins the names of the active panels with commas. Two panels open at once would give
    // "Home,Lobby", which fails a comparison with a single name, so each check also proves that
    // the other panels are closed.
    std::string ShownPanel()
    {
        std::string shown;
        for (const char* panel : kPanels)
            if (m_Menu.Active(PanelPath(panel)))
                shown += (shown.empty() ? "" : ",") + std::string(panel);
        return shown;
    }
    MenuWorld m_Menu;
};

struct ReturnPageCase
{
    // An int and not a MenuPage, so that cases can hold values that name no page.
    int page;
    const char* panel;
};

class ReturnPages : public ::testing::TestWithParam<ReturnPageCase>
{
};
} // namespace

TEST_P(ReturnPages, MenuOpensThePageTheMatchAskedFor)
{
    const ReturnPageCase c = GetParam();
    MainMenuUI::s_ReturnPage = static_cast<MenuPage>(c.page);
    {
        // The inner block destroys this world before the return page is reset below.
        MenuWorld world;
        world.Load();
        world.RunFrames(2);
        std::string shown;
        for (const char* panel : kPanels)
            if (world.Active(PanelPath(panel)))
                shown += panel;
        EXPECT_EQ(shown, c.panel);
        // The page is kept for the next return.
        EXPECT_EQ(static_cast<int>(MainMenuUI::s_ReturnPage), c.page);
    }
    MainMenuUI::s_ReturnPage = MenuPage::Home;
}

// Pages 7 and -1 match no panel and must fall back to Home. Test names must be unique and Home
// occurs three times, so the index is added: Home0, Home4 and Home5.
INSTANTIATE_TEST_SUITE_P(Pages, ReturnPages,
                         ::testing::Values(ReturnPageCase{0, "Home"}, ReturnPageCase{1, "SinglePlayer"},
                                           ReturnPageCase{2, "Lobby"}, ReturnPageCase{3, "Customise"},
                                           ReturnPageCase{7, "Home"}, ReturnPageCase{-1, "Home"}),
                         [](const auto& info)
                         { return std::string(info.param.panel) + std::to_string(info.index); });

TEST_F(Menu, OpensCoveredAndFadesTheLoadingScreenOut)
{
    EXPECT_FALSE(cover().gameObject().activeSelf());
    EXPECT_EQ(ShownPanel(), "Home");
    EXPECT_EQ(menu().currentPanel(), m_Menu.world().Find(PanelPath("Home")));
}

TEST_F(Menu, HomeButtonsOpenTheirPanelsAndBackReturnsHome)
{
    ASSERT_TRUE(m_Menu.Play("press Menu/Panels/Home/Buttons/SinglePlayer\n"));
    EXPECT_EQ(ShownPanel(), "SinglePlayer");
    EXPECT_TRUE(net().isNetworkActive()); // the single-player host runs while the panel shows

    ASSERT_TRUE(m_Menu.Play("key escape\n"));
    EXPECT_EQ(ShownPanel(), "Home");
    EXPECT_FALSE(net().isNetworkActive());

    // For these two the button and its panel share a name, so one string serves for the press and
    // for the check.
    for (const char* button : {"CreateGame", "Customise"})
    {
        ASSERT_TRUE(m_Menu.Play(std::string("press Menu/Panels/Home/Buttons/") + button + "\n"));
        EXPECT_EQ(ShownPanel(), button);
        ASSERT_TRUE(m_Menu.Play("press Menu/Panels/" + std::string(button) + "/Back\n"));
        EXPECT_EQ(ShownPanel(), "Home");
    }
}

TEST_F(Menu, DoIfNetworkReadyNeedsATask)
{
    try
    {
        // The error must come from the call itself: no frame runs, and FAIL leaves the test if
        // nothing is thrown.
        menu().DoIfNetworkReady(nullptr);
        FAIL() << "no error";
    }
    catch (const Engine::ArgumentError& e)
    {
        EXPECT_EQ(e.ParamName(), "task");
    }
}

TEST_F(Menu, HomeButtonWaitsForTheStoppingGameAndTheCoverBeforeItsPanel)
{
    net().StartSinglePlayerMode(nullptr);
    m_Menu.RunFrames(5);
    ASSERT_TRUE(net().isNetworkActive());

    int ran = 0;
    menu().DoIfNetworkReady([&] { ++ran; });
    // One second is longer than the cover needs to come up, so only the running game still holds
    // the task back.
    m_Menu.RunFor(1);
    EXPECT_EQ(ran, 0); // still running: nothing opens
    EXPECT_TRUE(cover().readyToTransition());

    net().Disconnect();
    // The cover is already up, so the task runs within two frames of the stop.
    m_Menu.RunFrames(2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(cover().gameObject().activeSelf()); // fading out again
    m_Menu.RunFor(0.6f);
    EXPECT_FALSE(cover().gameObject().activeSelf());
}

TEST_F(Menu, TaskWaitsUntilTheCoverHasFadedIn)
{
    net().StartSinglePlayerMode(nullptr);
    m_Menu.RunFrames(5);
    int ran = 0;
    menu().DoIfNetworkReady([&] { ++ran; });
    net().Disconnect(); // stops at once; the cover is still coming up
    // The reverse of the test before: the game has stopped, and the task waits for the cover
    // alone. It has not run after 0.3 s and has run after 0.6 s.
    m_Menu.RunFor(0.3f);
    EXPECT_EQ(ran, 0);
    m_Menu.RunFor(0.3f);
    EXPECT_EQ(ran, 1);
}

TEST_F(Menu, AGameThatNeverStopsGivesUpWithAMessage)
{
    net().StartSinglePlayerMode(nullptr);
    m_Menu.RunFrames(5);
    int ran = 0;
    menu().DoIfNetworkReady([&] { ++ran; });
    // The extra second takes the wait past the timeout, whatever value the menu has for it.
    m_Menu.RunFor(menu().m_NetworkStopTimeout + 1);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(cover().gameObject().activeSelf());
    auto* popup = m_Menu.world().FindObjectOfType<LobbyInfoPanel>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_InfoText->text(), MainMenuUI::NETWORK_STOP_TIMED_OUT_TEXT);
    EXPECT_FALSE(menu().isWaitingForNetwork());
    // A late stop runs nothing.
    net().Disconnect();
    m_Menu.RunFor(1);
    EXPECT_EQ(ran, 0);
}

TEST_F(Menu, ConnectingPopupCancelDisconnects)
{
    net().StartSinglePlayerMode(nullptr);
    m_Menu.RunFrames(5);
    menu().ShowConnectingModal(false);
    // The popup's Ok button serves as the cancel here: pressing it stops the network and closes
    // the popup.
    ASSERT_TRUE(m_Menu.Play("expect-text Menu/InfoPopup/Card/Text \"Connecting...\"\n"
                            "press Menu/InfoPopup/Card/Ok\n"));
    EXPECT_FALSE(net().isNetworkActive());
    EXPECT_FALSE(m_Menu.Active("Menu/InfoPopup"));
}

TEST_F(Menu, InfoPopupWithoutAButtonBlocksTheBackKeyAndCoversTheMenu)
{
    ASSERT_TRUE(m_Menu.Play("press Menu/Panels/Home/Buttons/Customise\n"));
    menu().ShowInfoPopup("Please wait");
    ASSERT_TRUE(m_Menu.Play("key escape\n"));
    EXPECT_EQ(ShownPanel(), "Customise"); // the back key did nothing
    // A covered button cannot be pressed.
    auto& script = m_Menu.world().System<UIScript>();
    // The steps are set directly because Play reports a failed step as a test failure, and here
    // the failure is what the test wants.
    script.SetSteps(UIScript::Parse("press Menu/Panels/Customise/Back\n", "covered.ui"), "covered.ui");
    m_Menu.RunFrames(2);
    ASSERT_TRUE(script.failed());
    // The message gives the script's name and the line of the failing step, here the first.
    EXPECT_NE(script.failure().find("covered.ui:1:"), std::string::npos);
    EXPECT_NE(script.failure().find("covered by Menu/InfoPopup"), std::string::npos);
    menu().HideInfoPopup();
    ASSERT_TRUE(m_Menu.Play("key escape\n"));
    EXPECT_EQ(ShownPanel(), "Home");
}

TEST_F(Menu, TheLoadingScreenTakesTheMenuBannerWithIt)
{
    const auto& banners = Engine::App::Adverts::Service().banners();
    menu().ShowDefaultPanel();
    m_Menu.RunFrames(2);
    ASSERT_NE(banners.Find(_AdSupervisor::BANNER_NAME), nullptr) << "the home panel shows a banner";
    cover().FadeIn();
    // No frame runs after FadeIn, so the banner must go within that call.
    EXPECT_EQ(banners.count(), 0u);
}
