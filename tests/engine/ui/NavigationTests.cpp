// A controller's selection among the controls: directions on a grid, what cannot be selected,
// A pressing, a new panel taking the selection, the pointer dropping it, the stick's repeat,
// and the frame drawn round the selected control.
#include "UiTestSupport.h"

#include "input/InputSystem.h"
#include "input/VirtualController.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/SelectionNavigator.h"
#include "ui/Toggle.h"

#include <imgui.h>
#include <map>

namespace UiTest
{
namespace
{
constexpr KeyCode kA = KeyCode::JoystickButton0;
constexpr KeyCode kUp = KeyCode::JoystickButton11;
constexpr KeyCode kDown = KeyCode::JoystickButton12;
constexpr KeyCode kLeft = KeyCode::JoystickButton13;
constexpr KeyCode kRight = KeyCode::JoystickButton14;

class UiNavigation : public UiFixture
{
protected:
    // These references are bound after the base fixture has built the world and its event system.
    InputSystem& input = world.System<InputSystem>();
    SelectionNavigator& nav = events.navigator();
    std::map<std::string, int> clicks;

    Button& AddButton(const std::string& name, glm::vec2 at, GameObject* parent = nullptr)
    {
        GameObject& go = Widget(name, parent, at, {120, 60});
        go.AddComponent<Image>();
        Button* b = go.AddComponent<Button>();
        // The name is captured by value, since the parameter may refer to a temporary that is gone
        // when the click comes.
        b->onClick.AddListener([this, name] { ++clicks[name]; });
        return *b;
    }
    // A tap of a controller button, over two frames.
    void Tap(KeyCode key)
    {
        // Press and release each get a frame, so tapping the same key twice counts as two presses.
        input.InjectKey(key, true);
        world.Step(1.0f / 60);
        input.InjectKey(key, false);
        world.Step(1.0f / 60);
    }
    std::string Selected()
    {
        Selectable* s = nav.selected();
        return s ? s->gameObject().name() : "none";
    }
};

TEST_F(UiNavigation, DirectionsMoveAmongTheControlsThatCanBePressed)
{
    AddButton("TopLeft", {-200, 120});
    AddButton("TopRight", {200, 120});
    AddButton("BottomLeft", {-200, -120});
    AddButton("BottomRight", {200, -120});
    // This one and the next two stand between pairs of usable buttons, so a step that counted them
    // would stop there.
    AddButton("Disabled", {0, 120}).SetInteractable(false);
    AddButton("NotForPads", {0, -120}).m_Navigable = false;
    AddButton("Covered", {-200, 0});
    // A card in front of the middle left: what lies behind it cannot be reached.
    Widget("Card", nullptr, {-200, 0}, {200, 80}).AddComponent<Image>();

    // The four corner buttons are equally far from the centre, about 233 units, so the first one
    // made wins. The three unusable ones are nearer, at 120, 120 and 200, and still have to be
    // passed over.
    const struct
    {
        KeyCode key;
        const char* selected;
    } steps[] = {
        {kRight, "TopLeft"}, // the first direction shows the selection (nearest the centre, first of equals)
        {kRight, "TopRight"}, {kDown, "BottomRight"}, {kLeft, "BottomLeft"},
        {kUp, "TopLeft"},     {kUp, "TopLeft"},      // nothing above: it stays
        {kLeft, "TopLeft"},   {kDown, "BottomLeft"}, // past the covered one
    };
    for (const auto& s : steps)
    {
        Tap(s.key);
        EXPECT_EQ(Selected(), s.selected);
    }
    std::vector<std::string> names;
    // The comparison is ordered: candidates come in the order the buttons were made.
    for (Selectable* c : nav.Candidates())
        names.push_back(c->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"TopLeft", "TopRight", "BottomLeft", "BottomRight"}));
    EXPECT_TRUE(nav.selected()->isSelected());
    nav.selected()->UpdateTint();
    EXPECT_EQ(nav.selected()->targetGraphic()->canvasTint(), nav.selected()->m_Colors.m_HighlightedColor)
        << "the selected control shows its highlight";
}

TEST_F(UiNavigation, APressesTheSelectedControlAndANewPanelTakesTheSelection)
{
    GameObject& home = Widget("Home", nullptr, {0, 0}, {800, 600});
    GameObject& other = Widget("Other", nullptr, {0, 0}, {800, 600});
    other.SetActive(false);
    Button& open = AddButton("Open", {0, 100}, &home);
    AddButton("Below", {0, -100}, &home);
    // Runs besides the counting listener from AddButton, so the press is counted and also switches
    // off the panel that holds the pressed button.
    open.onClick.AddListener(
        [&]
        {
            home.SetActive(false);
            other.SetActive(true);
        });
    // Made before "Near", so order alone would pick it. From "Open" at (0, 100) it is about 335
    // units away, "Near" only 40.
    AddButton("Far", {300, 250}, &other);
    AddButton("Near", {0, 60}, &other);
    GameObject& toggleObject = Widget("Toggle", &other, {-300, -200}, {60, 60});
    toggleObject.AddComponent<Image>();
    Toggle* toggle = toggleObject.AddComponent<Toggle>();

    Tap(kA); // shows the selection first, presses nothing
    EXPECT_EQ(Selected(), "Open");
    EXPECT_EQ(clicks["Open"], 0);
    Tap(kA);
    EXPECT_EQ(clicks["Open"], 1);
    EXPECT_EQ(Selected(), "Near") << "the control nearest to where the selection was";
    // The toggle is the only control below or to the left of "Near", so it is selected after both
    // taps, whichever of them gets there.
    Tap(kDown);
    Tap(kLeft);
    EXPECT_EQ(Selected(), "Toggle");
    const bool before = toggle->isOn();
    Tap(kA);
    EXPECT_NE(toggle->isOn(), before);
    // Also shows that the tap which opened this panel did not go on to press the control it
    // selected.
    EXPECT_EQ(clicks["Near"], 0);
}

TEST_F(UiNavigation, ThePointerDropsTheSelectionAndItsFrame)
{
    AddButton("One", {0, 100});
    AddButton("Two", {0, -100});
    ui.BuildFrame(1.0f / 60);
    // The vertex count with nothing selected is the baseline for both later comparisons.
    const int plain = ImGui::GetForegroundDrawList()->VtxBuffer.Size;
    Tap(kDown);
    ASSERT_EQ(Selected(), "One");
    ui.BuildFrame(1.0f / 60);
    EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, plain) << "a frame is drawn round it";
    // Kept because the navigator no longer returns it once the selection is dropped.
    Selectable* one = nav.selected();

    input.InjectMousePosition({10, 10});
    world.Step(1.0f / 60);
    EXPECT_EQ(Selected(), "none");
    EXPECT_FALSE(one->isSelected());
    ui.BuildFrame(1.0f / 60);
    EXPECT_EQ(ImGui::GetForegroundDrawList()->VtxBuffer.Size, plain);
    world.Step(1.0f / 60);
    EXPECT_EQ(Selected(), "none") << "and it stays away while the pad rests";
}

TEST_F(UiNavigation, AHeldStickMovesOnceThenRepeats)
{
    // The rows stand at y 200, 100, 0, -100 and -200, so "Row2" is at the centre.
    for (int i = 0; i < 5; ++i)
        AddButton("Row" + std::to_string(i), {0, 200 - 100.0f * i});
    input.ReadSdlEvents();
    Input::VirtualController pad;
    ASSERT_TRUE(pad.Attach()) << pad.error();
    world.RunFrames(2);
    pad.SetStick(Input::Stick::Left, {0, -0.3f}); // under half way: nothing
    world.RunFrames(3);
    EXPECT_EQ(Selected(), "none");
    // Negative y is down; the slight sideways part must not change the direction.
    pad.SetStick(Input::Stick::Left, {0.1f, -0.9f});
    world.RunFrames(2);
    EXPECT_EQ(Selected(), "Row2") << "the first push shows the selection nearest the centre";
    world.RunFor(SelectionNavigator::REPEAT_DELAY - 0.1f);
    EXPECT_EQ(Selected(), "Row2") << "no repeat before the delay";
    // Goes 0.05 s past the delay, enough for one repeat and too short for a second.
    world.RunFor(0.15f);
    EXPECT_EQ(Selected(), "Row3");
    world.RunFor(SelectionNavigator::REPEAT_INTERVAL);
    EXPECT_EQ(Selected(), "Row4");
    // The centred stick is held for two frames so that the release is noticed before the next
    // push.
    pad.SetStick(Input::Stick::Left, {0, 0});
    world.RunFrames(2);
    pad.SetStick(Input::Stick::Left, {0, 1});
    world.RunFrames(2);
    EXPECT_EQ(Selected(), "Row3") << "let go and pushed again moves at once";
    // The pad is local to this test while the world belongs to the fixture, so both are closed
    // here in order, while both still exist.
    pad.Detach();
    world.Shutdown();
}
} // namespace
} // namespace UiTest
