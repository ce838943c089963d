// The menu's customisation panel on the real profile: Back discards, OK stores, a locked tank
// cannot be confirmed, buying one with gears, and buying a tank a save older than the library lacks.
#include "ProfileWorld.h"
#include "scene/GameObject.h"
#include "ui/InputField.h"
#include "ui/lobby/LobbyCustomization.h"
#include "ui/lobby/NamePanel.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using namespace Vostrel::Testing;

namespace
{
std::string Libraries(int tanks)
{
    std::string list;
    const char* ids[] = {"scout", "trooper", "bulwark", "phantom"};
    for (int i = 0; i < tanks; ++i)
        list += std::string(i ? ", " : "") + R"({"id": ")" + ids[i] + R"(", "name": ")" + ids[i] +
                R"(", "cost": 50, "description": "A tank."})";
    return R"({"type": "TankLibrary", "tankDefinitions": [)" + list + R"(]},
        {"type": "TankDecorationLibrary", "m_TankDecorations": [{"id": "none", "availableMaterials": []},
            {"id": "hat", "availableMaterials": ["m/Red", "m/Lime"]}]},
        {"type": "PlayerDataManager"})";
}

const char* PANEL = R"(
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"},
            {"type": "NamePanel", "m_NameLabel": {"path": "Canvas/Name", "component": "Text"}}]},
        {"name": "Custom", "active": false, "components": [{"type": "RectTransform"}, {"type": "LobbyCustomization",
            "m_PlayerNameInput": {"path": "Canvas/Custom/NameInput", "component": "InputField"},
            "m_OkButton": {"path": "Canvas/Custom/Ok", "component": "Button"},
            "m_LockedPanel": "Canvas/Custom/Locked",
            "m_Cost": {"path": "Canvas/Custom/Cost", "component": "Text"},
            "m_BuyModal": {"path": "Canvas/Buy", "component": "BuyModal"}}],
         "children": [
            {"name": "NameInput", "components": [{"type": "RectTransform"}, {"type": "InputField"}]},
            {"name": "Ok", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
            {"name": "Locked", "components": [{"type": "RectTransform"}]},
            {"name": "Cost", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
        {"name": "Buy", "active": false, "components": [{"type": "RectTransform"}, {"type": "BuyModal"}]}]})";

class LobbyCustomizationTest : public ProfileWorld
{
protected:
    void SetUp() override
    {
        ProfileWorld::SetUp();
        WriteMenu(Libraries(3), PANEL);
        Boot();
    }
    UI::LobbyCustomization& panel() { return *world().FindObjectOfType<UI::LobbyCustomization>(true); }
    void Open()
    {
        panel().gameObject().SetActive(false);
        panel().gameObject().SetActive(true);
    }
    void SetGears(int gears)
    {
        profile().RemoveCurrency(profile().currency());
        profile().AddCurrency(gears);
    }
    bool LockedShown() { return panel().m_LockedPanel->activeSelf(); }
};

TEST_F(LobbyCustomizationTest, BackDiscardsOkStoresAndALockedTankCannotBeConfirmed)
{
    profile().SetPlayerName("Ada");
    profile().SetTankUnlocked(1, true);
    Open();
    EXPECT_EQ(panel().m_PlayerNameInput->text(), "Ada");
    EXPECT_EQ(panel().m_CurrentIndex, 0);

    // Back: the name, tank and decoration typed and chosen are dropped.
    panel().m_PlayerNameInput->SetText("Bea");
    panel().ChangeTankButton(1);
    panel().ChangeDecoration(1);
    panel().OnBackClicked();
    EXPECT_FALSE(panel().gameObject().activeSelf());
    EXPECT_EQ(profile().playerName(), "Ada");
    EXPECT_EQ(profile().selectedTank(), 0);
    EXPECT_EQ(profile().selectedDecoration(), 0);
    EXPECT_EQ(panel().m_CurrentIndex, 0) << "back to the profile's choices";

    // OK: all of them are stored.
    Open();
    panel().m_PlayerNameInput->SetText("Bea");
    panel().ChangeTankButton(1);
    panel().ChangeDecoration(1);
    panel().ChangeCurrentDecorationColour(1);
    EXPECT_TRUE(panel().m_OkButton->interactable());
    panel().OKButton();
    EXPECT_EQ(profile().playerName(), "Bea");
    EXPECT_EQ(profile().selectedTank(), 1);
    EXPECT_EQ(profile().selectedDecoration(), 1);
    EXPECT_EQ(profile().GetSelectedMaterialForDecoration(1), 1);

    // Tank 2 is not owned: the locked panel shows, OK is off and stores nothing if pressed anyway.
    Open();
    panel().ChangeTankButton(1);
    ASSERT_EQ(panel().m_CurrentIndex, 2);
    EXPECT_TRUE(LockedShown());
    EXPECT_FALSE(panel().m_OkButton->interactable());
    panel().OKButton();
    EXPECT_EQ(profile().selectedTank(), 1);
    EXPECT_TRUE(panel().gameObject().activeSelf());
}

TEST_F(LobbyCustomizationTest, BuyingTheShownTankUnlocksItForItsPrice)
{
    SetGears(80);
    Open();
    panel().ChangeTankButton(1);
    ASSERT_TRUE(LockedShown());
    EXPECT_EQ(panel().m_Cost->text(), "50");
    panel().TryBuyCurrentTank();
    panel().m_BuyModal->BuyItem();
    EXPECT_TRUE(profile().IsTankUnlocked(1));
    EXPECT_EQ(profile().currency(), 30);
    EXPECT_FALSE(LockedShown()) << "the stats refresh after the purchase";
    EXPECT_TRUE(panel().m_OkButton->interactable());
}

TEST_F(LobbyCustomizationTest, ATankAddedSinceTheSaveCanBeBought)
{
    RunFrames(1);
    Stop(); // the profile is saved with three tanks
    WriteMenu(Libraries(4), PANEL);
    Boot();
    SetGears(80);
    Open();
    panel().ChangeTankButton(-1); // wraps to the fourth tank, which the old save has no entry for
    ASSERT_EQ(panel().m_CurrentIndex, 3);
    EXPECT_TRUE(LockedShown());
    // The profile gives the old save an entry for the new tank as it loads; the purchase
    // dialog's own refusal of an item that cannot be handed over is shown with the bare dialog.
    panel().TryBuyCurrentTank();
    panel().m_BuyModal->BuyItem();
    EXPECT_TRUE(profile().IsTankUnlocked(3));
    EXPECT_EQ(profile().currency(), 30);
    EXPECT_FALSE(LockedShown());
}

TEST_F(LobbyCustomizationTest, NameLabelShowsTheProfileNameAsPlainText)
{
    profile().SetPlayerName("<b>Zed</b>");
    auto& label = *world().FindObjectOfType<UI::NamePanel>()->m_NameLabel;
    label.gameObject().SetActive(false);
    label.gameObject().SetActive(true);
    EXPECT_EQ(label.text(), "<b>Zed</b>");
    EXPECT_FALSE(label.supportRichText());
}
} // namespace
