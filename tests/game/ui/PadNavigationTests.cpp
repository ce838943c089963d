// The game's menu with a controller (SDL's virtual joystick): the d-pad moves the selection
// among the home buttons, A presses, B goes back.
#include "game/ui/MenuWorld.h"
#include "input/VirtualController.h"
#include "networking/NetworkManager.h"
#include "ui/EventSystem.h"
#include "ui/MainMenuUI.h"
#include "ui/Selectable.h"
#include "ui/SelectionNavigator.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::MenuWorld;

namespace
{
using Engine::KeyCode;

class PadMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UI::MainMenuUI::s_ReturnPage = UI::MenuPage::Home;
        m_Menu.Load();
        Networking::NetworkManager::s_Instance()->SetNetworkPort(0);
        m_Menu.world().System<Engine::InputSystem>().ReadSdlEvents();
        Engine::UI::EventSystem::Of(m_Menu.world()); // a window's widget drawing makes it each frame
        ASSERT_TRUE(m_Pad.Attach()) << m_Pad.error();
        m_Menu.RunFor(0.6f); // the cover fades out
    }
    void TearDown() override { m_Pad.Detach(); }

    void Tap(KeyCode button)
    {
        m_Pad.SetButton(button, true);
        m_Menu.RunFrames(2);
        m_Pad.SetButton(button, false);
        m_Menu.RunFor(0.4f); // panels fade
    }
    std::string Selected()
    {
        Engine::UI::Selectable* s = Engine::UI::EventSystem::Of(m_Menu.world()).navigator().selected();
        return s ? s->gameObject().name() : "none";
    }
    // Whether the selected control lies below the object at `path`.
    bool Below(const std::string& path)
    {
        Engine::UI::Selectable* s = Engine::UI::EventSystem::Of(m_Menu.world()).navigator().selected();
        Engine::GameObject* root = m_Menu.world().Find(path);
        for (Engine::Transform* t = s ? &s->transform() : nullptr; t && root; t = t->parent())
            if (&t->gameObject() == root)
                return true;
        return false;
    }
    bool Shown(const std::string& panel) { return m_Menu.Active("Menu/Panels/" + panel); }

    MenuWorld m_Menu;
    Engine::Input::VirtualController m_Pad;
};

TEST_F(PadMenu, TheDpadAndAReachTheSinglePlayerPanelAndBReturns)
{
    ASSERT_TRUE(Shown("Home"));
    Tap(KeyCode::JoystickButton12); // down: the selection appears
    ASSERT_TRUE(Below("Menu/Panels/Home/Buttons")) << Selected();
    for (int i = 0; i < 5; ++i) // up to the top of the column
        Tap(KeyCode::JoystickButton11);
    EXPECT_EQ(Selected(), "SinglePlayer");
    Tap(KeyCode::JoystickButton12);
    EXPECT_EQ(Selected(), "FindGame");
    Tap(KeyCode::JoystickButton11);
    EXPECT_EQ(Selected(), "SinglePlayer");
    Tap(KeyCode::JoystickButton0); // A
    m_Menu.RunFor(1.0f);
    EXPECT_TRUE(Shown("SinglePlayer"));
    EXPECT_FALSE(Shown("Home"));
    EXPECT_TRUE(Below("Menu/Panels/SinglePlayer")) << "the new panel takes the selection";

    Tap(KeyCode::JoystickButton1); // B, the back key
    m_Menu.RunFor(1.0f);
    EXPECT_TRUE(Shown("Home"));
    EXPECT_FALSE(Shown("SinglePlayer"));
    EXPECT_EQ(Selected(), "SinglePlayer") << "back where the selection was on this panel";
}
} // namespace
