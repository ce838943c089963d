// The customisation screen of the real menu scene: a tank bought with gears is the player's,
// the turntable shows it, and OK makes it the chosen one.
#include "data/PlayerDataManager.h"
#include "game/ui/MenuWorld.h"
#include "networking/NetworkManager.h"
#include "scene/GameObject.h"
#include "tank/TankDisplay.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/customization/TankRotator.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::MenuWorld;

// Goes through one purchase that succeeds and one that fails. Tank 1, the Trooper, costs 400 of
// the 500 gears; the 100 left cannot pay the 900 for tank 2, the Bulwark.
TEST(ShopScreen, ATankBoughtWithGearsIsOwnedShownAndChosen)
{
    MenuWorld menu;
    menu.SetScreen(1280, 720);
    menu.Load();
    // Port 0 lets the system pick a free port, so the test does not depend on a fixed one.
    Networking::NetworkManager::s_Instance()->SetNetworkPort(0);
    menu.RunFor(0.6f);
    Data::PlayerDataManager& profile = *Data::PlayerDataManager::s_Instance();
    // The tank must start locked, or the purchase below would prove nothing.
    ASSERT_FALSE(profile.IsTankUnlocked(1));
    profile.AddCurrency(500);

    const std::string screen = "Menu/Panels/Customise/";
    // The script walks the screen as a player would and stops the test at the first text that
    // differs. The card shows the name in capitals, while the purchase dialog further down writes
    // it as Trooper.
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/Customise\n"
                          "expect-text " +
                          screen +
                          "Currency/Count \"500\"\n"
                          "press " +
                          screen +
                          "Card/Next\n"
                          "expect-text " +
                          screen +
                          "Card/TankName \"TROOPER\"\n"
                          "expect-text " +
                          screen + "Card/Locked/Cost \"400\"\n"));
    // The same button is checked again after the purchase, when it must have become usable.
    auto* ok = menu.world().Find(screen + "Ok")->GetComponent<Engine::UI::Button>();
    EXPECT_FALSE(ok->interactable()) << "a locked tank cannot be confirmed";
    // Gives the turntable time to change to the tank that Next stepped to. A locked tank is shown
    // there too.
    menu.RunFrames(2);
    UI::TankRotator& turntable = *UI::TankRotator::s_Instance();
    ASSERT_NE(turntable.currentTankDisplay(), nullptr);
    // The object's name need only contain the tank's name, so extra text around it does no harm.
    EXPECT_NE(turntable.currentTankDisplay()->gameObject().name().find("Trooper"), std::string::npos)
        << turntable.currentTankDisplay()->gameObject().name();

    // Confirming takes the price from the profile, 500 - 400 = 100, and the counter on the screen
    // must follow.
    ASSERT_TRUE(menu.Play("press " + screen +
                          "Card/Locked/BuyButton\n"
                          "expect-text " +
                          screen +
                          "Buy/Card/Purchase/Item \"Trooper\"\n"
                          "press " +
                          screen +
                          "Buy/Card/Purchase/Confirm\n"
                          "expect-text " +
                          screen + "Currency/Count \"100\"\n"));
    // Buying unlocks the tank but does not close the screen; the choice is stored when OK is
    // pressed below.
    EXPECT_TRUE(profile.IsTankUnlocked(1));
    EXPECT_EQ(profile.currency(), 100);
    EXPECT_FALSE(menu.Active(screen + "Buy")) << "the dialog closes";
    EXPECT_FALSE(menu.Active(screen + "Card/Locked"));
    EXPECT_TRUE(ok->interactable());

    // OK both stores the stepped-to tank as the chosen one and returns to the home page.
    ASSERT_TRUE(menu.Play("press " + screen + "Ok\n"));
    EXPECT_EQ(profile.selectedTank(), 1);
    EXPECT_TRUE(menu.Active("Menu/Panels/Home"));
    // The turntable keeps showing the chosen tank after the screen closes.
    menu.RunFrames(2);
    EXPECT_NE(turntable.currentTankDisplay()->gameObject().name().find("Trooper"), std::string::npos);

    // Not enough gears for the next one: the dialog says so with the name and the price.
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/Customise\n"
                          "press " +
                          screen +
                          "Card/Next\n"
                          "press " +
                          screen +
                          "Card/Locked/BuyButton\n"
                          "expect-text " +
                          screen +
                          "Buy/Card/Poor/Message "
                          "\"You cannot afford Bulwark at 900 gears. Play more games to collect gears.\"\n"
                          "press " +
                          screen + "Buy/Card/Poor/Ok\n"));
    // A refused purchase leaves the profile as it was: no gears taken and no tank unlocked.
    EXPECT_EQ(profile.currency(), 100);
    EXPECT_FALSE(profile.IsTankUnlocked(2));
}
