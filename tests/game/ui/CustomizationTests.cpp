// The customisation screen's pieces in a menu with the real profile and libraries: stepping
// through tanks with and without the owned-only filter, the purchase dialog and what it takes,
// turning the preview by drag, and the preview's render texture following its image.
#include "ProfileWorld.h"
#include "core/Log.h"
#include "render/Camera.h"
#include "scene/GameObject.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UISystem.h"
#include "ui/customization/BuyModal.h"
#include "ui/customization/CurrencyPanel.h"
#include "ui/customization/RenderTextureConsumer.h"
#include "ui/customization/TankDragPreview.h"
#include "ui/customization/TankRotator.h"
#include "ui/customization/TankSelector.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace Vostrel;
using namespace Vostrel::Testing;

namespace
{
// Three tanks, addressed by the tests through their positions 0 to 2, so reordering them would
// break the expected indices and names. The text is a list of components without brackets, to be
// placed into the menu that WriteMenu builds.
const char* TANKS = R"(
    {"type": "TankLibrary", "tankDefinitions": [
        {"id": "scout", "name": "Scout", "cost": 0, "speedRating": 3},
        {"id": "trooper", "name": "Trooper", "cost": 50, "speedRating": 2},
        {"id": "bulwark", "name": "Bulwark", "cost": 50, "speedRating": 1}]},
    {"type": "TankDecorationLibrary", "m_TankDecorations": [{"id": "none", "availableMaterials": []}]},
    {"type": "PlayerDataManager"})";

// Builds a menu that holds every piece under test and gives the tests helpers to reach hidden
// objects and to put the profile into a known state.
class Customization : public ProfileWorld
{
protected:
    void SetUp() override
    {
        ProfileWorld::SetUp();
        // The selector, the preview and the dialog start inactive, so a test can prepare the
        // profile or the layout before their enabling code runs. Both preview anchors sit at the
        // centre, which makes m_SizeDelta the size of the rectangle itself, here zero.
        WriteMenu(TANKS, R"(
            {"name": "Turntable", "components": [{"type": "TankRotator",
                "m_TankDrawingCamera": {"path": "PreviewCamera", "component": "Camera"}}]},
            {"name": "PreviewCamera", "components": [{"type": "Camera", "m_Orthographic": true}],
             "position": [0, 1, -10]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Selector", "active": false, "components": [{"type": "RectTransform"},
                    {"type": "TankSelector", "m_FilterLockedItems": false, "m_Capitalize": true,
                     "m_TankName": {"path": "Canvas/Selector/Name", "component": "Text"},
                     "m_NextButton": {"path": "Canvas/Selector/Next", "component": "Button"},
                     "m_PreviousButton": {"path": "Canvas/Selector/Previous", "component": "Button"}}],
                 "children": [
                    {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                    {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
                    {"name": "Previous", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
                {"name": "Preview", "active": false, "components": [
                    {"type": "RectTransform", "m_AnchorMin": [0.5, 0.5], "m_AnchorMax": [0.5, 0.5], "m_SizeDelta": [0, 0]},
                    {"type": "Image"}, {"type": "TankDragPreview"},
                    {"type": "RenderTextureConsumer", "m_OffscreenCam": {"path": "PreviewCamera", "component": "Camera"}}]},
                {"name": "Gears", "components": [{"type": "RectTransform"}, {"type": "Text"},
                    {"type": "CurrencyPanel", "m_CurrencyText": {"path": "Canvas/Gears", "component": "Text"}}]},
                {"name": "Buy", "active": false, "components": [{"type": "RectTransform"}, {"type": "BuyModal",
                    "m_BuyPanel": "Canvas/Buy/BuyPanel", "m_InsufficientFundsPanel": "Canvas/Buy/Poor",
                    "m_Description": {"path": "Canvas/Buy/BuyPanel/Name", "component": "Text"},
                    "m_Cost": {"path": "Canvas/Buy/BuyPanel/Cost", "component": "Text"},
                    "m_InsufficientFundsText": {"path": "Canvas/Buy/Poor/Text", "component": "Text"}}],
                 "children": [
                    {"name": "BuyPanel", "active": false, "children": [
                        {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                        {"name": "Cost", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
                    {"name": "Poor", "active": false, "children": [
                        {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})");
        Boot();
    }

    // The search includes inactive objects, and the result is dereferenced at once, so the menu
    // has to contain a component of type T.
    template <typename T> T& Find() { return *world().FindObjectOfType<T>(true); }
    // Inactive objects too: the dialogs and panels start hidden.
    Engine::GameObject& Object(const std::string& path)
    {
        // Only the root is looked up through the world; the rest of the path is walked child by
        // child. For "Canvas/Buy/Poor" the root is "Canvas" and the slash is at 6.
        const size_t slash = path.find('/');
        Engine::GameObject* found = world().Find(path.substr(0, slash));
        // A path without a slash, such as "PreviewCamera", starts at npos, skips the loop and
        // returns the root.
        for (size_t start = slash; found && start != std::string::npos;)
        {
            // With start at 6 the next slash is at 10, so the name is the 3 characters from
            // position 7, "Buy". On the last part next is npos, and substr then takes everything
            // that remains, "Poor".
            const size_t next = path.find('/', start + 1);
            const std::string name =
                path.substr(start + 1, next == std::string::npos ? next : next - start - 1);
            Engine::Transform& parent = found->transform();
            // Cleared before the search so that a missing child ends both loops and reaches the
            // exception. If siblings share a name, the first one wins.
            found = nullptr;
            for (int i = 0; i < parent.childCount() && !found; ++i)
                if (parent.GetChild(i).gameObject().name() == name)
                    found = &parent.GetChild(i).gameObject();
            start = next;
        }
        if (!found)
            throw std::runtime_error("no object " + path);
        return *found;
    }
    UI::TankSelector& selector() { return Find<UI::TankSelector>(); }
    UI::BuyModal& buy() { return Find<UI::BuyModal>(); }
    void SetGears(int gears)
    {
        // Empties the balance before adding, so the result is exactly the given amount whatever
        // earlier steps left behind.
        profile().RemoveCurrency(profile().currency());
        profile().AddCurrency(gears);
    }
    void OwnOnly(const std::vector<int>& owned)
    {
        // Writes the state of all three tanks, locking as well as unlocking, so that no ownership
        // carries over from the previous case.
        for (int i = 0; i < 3; ++i)
            profile().SetTankUnlocked(i, std::find(owned.begin(), owned.end(), i) != owned.end());
    }
    std::string TextOf(const std::string& path)
    {
        return Object(path).GetComponent<Engine::UI::Text>()->text();
    }
};

TEST_F(Customization, ArrowsWrapAndTheFilterStepsOnlyThroughOwnedTanks)
{
    struct Case
    {
        const char* name;
        bool filter;
        std::vector<int> owned;
        // The direction is 1 for the next tank and -1 for the previous one, and expected is the
        // index after a single step.
        int start, direction, expected;
        bool arrowsShown;
    };
    // With tanks 0 and 2 owned, a step forward from 0 passes over 1 and lands on 2. With 0 and 1
    // owned, a step back from 0 wraps to 2, which is not owned, and goes on to 1.
    const Case cases[] = {
        {"next past the last wraps to the first", false, {0}, 2, 1, 0, true},
        {"previous before the first wraps to the last", false, {0}, 0, -1, 2, true},
        {"filtering with only tank 0 owned hides the arrows and stays", true, {0}, 0, 1, 0, false},
        {"filtering skips the unowned tank", true, {0, 2}, 0, 1, 2, true},
        {"filtering backwards wraps onto an owned tank", true, {0, 1}, 0, -1, 1, true},
        // A save may own no tank at all; the search must end and leave the choice alone.
        {"filtering with no tank owned stays put", true, {}, 1, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OwnOnly(c.owned);
        // The selected tank and the filter are set before the selector is enabled, because
        // enabling reads the tank from the profile and decides whether the arrows show.
        profile().SetSelectedTank(c.start);
        selector().m_FilterLockedItems = c.filter;
        // After the first case the selector is already active, so it is switched off first;
        // setting an active object active again would not run its enabling code.
        selector().gameObject().SetActive(false);
        selector().gameObject().SetActive(true);
        EXPECT_EQ(selector().m_CurrentIndex, c.start) << "enabling takes the profile's tank";
        EXPECT_EQ(Object("Canvas/Selector/Next").activeSelf(), c.arrowsShown);
        EXPECT_EQ(Object("Canvas/Selector/Previous").activeSelf(), c.arrowsShown);
        // Called directly, so the step is tried even where the arrows are hidden and no player
        // could click them.
        selector().ChangeTankButton(c.direction);
        EXPECT_EQ(selector().m_CurrentIndex, c.expected);
        // The library spells these "Scout", "Trooper" and "Bulwark"; they are expected in capitals
        // because the menu sets m_Capitalize.
        const char* names[] = {"SCOUT", "TROOPER", "BULWARK"};
        // The label is compared only when the step moved the choice; the cases that stay put make
        // no claim about it.
        if (c.expected != c.start)
        {
            EXPECT_EQ(TextOf("Canvas/Selector/Name"), names[c.expected]);
        }
        EXPECT_EQ(profile().selectedTank(), c.start) << "stepping changes only the working copy";
    }
}

TEST_F(Customization, PurchaseDialogShowsWhatCanBeBoughtAndTakesGearsOnlyForAHandedOverItem)
{
    // 30 gears are less than the price of 50, so the dialog has to open on the panel that refuses
    // the sale.
    SetGears(30);
    buy().OpenBuyModal(
        "Bulwark", 50, [] { FAIL() << "cannot be bought without the gears"; }, nullptr);
    EXPECT_TRUE(buy().gameObject().activeSelf());
    EXPECT_FALSE(Object("Canvas/Buy/BuyPanel").activeSelf());
    EXPECT_TRUE(Object("Canvas/Buy/Poor").activeSelf());
    EXPECT_EQ(TextOf("Canvas/Buy/Poor/Text"),
              "You cannot afford Bulwark at 50 gears. Play more games to collect gears.");
    // Confirming in this state must only close the dialog: the callback would fail the test, and
    // the balance has to stay at 30.
    buy().BuyItem();
    EXPECT_EQ(profile().currency(), 30);
    EXPECT_FALSE(Object("Canvas/Buy/Poor").activeSelf()) << "closing hides both panels";

    SetGears(120);
    // The callback is what hands over the item, here tank 2. The price is taken along with it: 120
    // - 50 leaves 70.
    buy().OpenBuyModal(
        "Bulwark", 50, [this] { profile().SetTankUnlocked(2, true); }, nullptr);
    EXPECT_TRUE(Object("Canvas/Buy/BuyPanel").activeSelf());
    EXPECT_EQ(TextOf("Canvas/Buy/BuyPanel/Name"), "Bulwark");
    EXPECT_EQ(TextOf("Canvas/Buy/BuyPanel/Cost"), "50");
    buy().BuyItem();
    EXPECT_TRUE(profile().IsTankUnlocked(2));
    EXPECT_EQ(profile().currency(), 70);
    EXPECT_EQ(TextOf("Canvas/Gears"), "70") << "the gear panel follows the purchase";
    EXPECT_EQ(Saved().currency, 70) << "the purchase is saved";

    // An older save holds fewer tanks than the library: the profile refuses the tank, and the
    // player keeps the gears.
    Engine::LogCapture log;
    // The 70 gears would cover the price of 50, so the sale fails because of the item and not for
    // lack of money. Index 7 lies beyond the three tanks the profile knows.
    buy().OpenBuyModal(
        "Phantom", 50, [this] { profile().SetTankUnlocked(7, true); }, nullptr);
    buy().BuyItem();
    EXPECT_EQ(profile().currency(), 70);
    EXPECT_FALSE(buy().gameObject().activeSelf()) << "a failed purchase still closes the dialog";
    EXPECT_TRUE(log.Contains("Purchase failed, no gears taken"));
}

TEST_F(Customization, DragTurnsThePreviewAndSpinningResumesTheOtherWay)
{
    UI::TankRotator& rotator = Find<UI::TankRotator>();
    UI::TankDragPreview& drag = Find<UI::TankDragPreview>();
    rotator.SetYRotation(0);
    Engine::UI::PointerEventData pointer;
    // The press position stays at 300 during the drag while the position moves, so the travel is
    // the difference between the two.
    pointer.pressPosition = pointer.position = {300, 100};
    drag.OnBeginDrag(pointer);
    EXPECT_FALSE(rotator.m_IsAutomaticallySpinning);
    pointer.position = {200, 100};
    drag.OnDrag(pointer);
    // Moving 100 pixels to the left turns the tank by +50 degrees: half a degree for each pixel,
    // with the opposite sign.
    EXPECT_NEAR(rotator.yRotation(), 50, 1e-3f);
    drag.OnEndDrag(pointer);
    EXPECT_TRUE(rotator.m_IsAutomaticallySpinning);
    // The direction takes the sign of the pointer's travel, 200 - 300, and not that of the angle.
    // Under -1 the angle grows: 30 frames add 10 degrees to the 50, which gives the 60 checked
    // below.
    EXPECT_EQ(rotator.m_YRotationDirection, -1);
    RunFrames(30); // half a second at 20 degrees a second, turning back the other way
    EXPECT_NEAR(rotator.yRotation(), 60, 0.05f);

    // A press without movement counts as a drag to the right.
    pointer.pressPosition = pointer.position = {200, 100};
    drag.OnBeginDrag(pointer);
    drag.OnEndDrag(pointer);
    // The previous drag left -1 here, so a value of 1 shows that the press without travel did set
    // the direction.
    EXPECT_EQ(rotator.m_YRotationDirection, 1);
}

TEST_F(Customization, PreviewTextureFollowsTheImageAndWaitsForARealSize)
{
    Engine::UI::UISystem& ui = Engine::UI::UISystem::Of(world());
    Engine::GameObject& preview = Object("Canvas/Preview");
    Engine::Camera& camera = *Object("PreviewCamera").GetComponent<Engine::Camera>();
    auto& image = *preview.GetComponent<Engine::UI::Image>();
    auto& rect = *preview.GetComponent<Engine::UI::RectTransform>();
    // A fixed screen size keeps the layout results independent of the machine the test runs on.
    ui.SetScreenSize({1280, 720});

    // Before its first layout, and laid out with no area, the rectangle is empty: no texture.
    preview.SetActive(true);
    // The texture is brought up to date by the layout pass, so each change of size in this test is
    // followed by a Layout call before anything is checked.
    ui.Layout();
    EXPECT_FALSE(UI::RenderTextureConsumer::currentTexture());
    EXPECT_FALSE(camera.enabled());
    EXPECT_FALSE(image.texture());

    struct Size
    {
        float width, height;
    };
    // The second size arrives while a texture already exists, which checks that it is replaced by
    // one of the new size and not kept.
    for (Size size : {Size{320, 180}, Size{640, 360}})
    {
        rect.SetSizeDelta({size.width, size.height});
        ui.Layout();
        // Fetched again on each pass, because the shared texture is a different one after a change
        // of size.
        const auto& texture = UI::RenderTextureConsumer::currentTexture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->format().width, static_cast<int>(size.width));
        EXPECT_EQ(texture->format().height, static_cast<int>(size.height));
        EXPECT_EQ(texture->depthBits(), 16);
        EXPECT_TRUE(camera.enabled());
        // The camera has to draw into the very texture that the image shows; after a resize, a
        // stale reference on either side would freeze the preview.
        EXPECT_EQ(camera.targetTexture(), texture);
        EXPECT_EQ(image.texture(), texture);
    }

    // A minimised window: the camera stops until the image has a size again.
    rect.SetSizeDelta({0, 0});
    ui.Layout();
    EXPECT_FALSE(UI::RenderTextureConsumer::currentTexture());
    EXPECT_FALSE(camera.enabled());

    // Gives the preview a texture again, since disabling it while it had none would prove nothing
    // about freeing.
    rect.SetSizeDelta({100, 50});
    ui.Layout();
    ASSERT_TRUE(UI::RenderTextureConsumer::currentTexture());
    // No layout follows here: disabling alone has to drop the texture and stop the camera.
    preview.SetActive(false);
    EXPECT_FALSE(UI::RenderTextureConsumer::currentTexture()) << "disabling frees the shared texture";
    EXPECT_FALSE(camera.enabled());
}
} // namespace
