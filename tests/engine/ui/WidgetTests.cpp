/*
 * Checks the button, toggle, slider, input field and canvas group by calling them directly and by
 * sending pointer and text events through the EventSystem. Listeners record what they are told,
 * and the tests compare the whole record, so a notice too many fails as surely as a missing one.
 * Pointer positions are screen pixels, and (400, 300) is the canvas centre, where widgets stand by
 * default. The input field tests have their own fixture, which must shut the world down before its
 * records go.
 */
#include "UiTestSupport.h"

#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Slider.h"
#include "ui/Toggle.h"

namespace UiTest
{
namespace
{
class UiWidgets : public UiFixture
{
};

TEST_F(UiWidgets, ButtonPressFollowsActiveAndInteractableAndListenersCanBeCleared)
{
    GameObject& go = Widget("Button");
    Button* button = go.AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Adding 1 and 10 makes the sum tell which listeners ran: 11 means each ran once.
    button->onClick.AddListener([&] { clicks += 10; });
    button->Press();
    EXPECT_EQ(clicks, 11);
    button->SetInteractable(false);
    button->Press();
    // Set back before the object goes inactive, so each of the two refusals is tested by itself.
    button->SetInteractable(true);
    go.SetActive(false);
    button->Press();
    go.SetActive(true);
    EXPECT_EQ(clicks, 11);
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([&] { clicks = -1; });
    button->Press();
    EXPECT_EQ(clicks, -1);
    // Code may raise the event itself, as the back key does.
    button->onClick.Invoke();
    EXPECT_EQ(clicks, -1);
}

TEST_F(UiWidgets, ToggleClicksFlipAndReport)
{
    GameObject& go = Widget("Toggle");
    go.AddComponent<Image>();
    GameObject& mark = Widget("Mark", &go, {0, 0}, {20, 20});
    Image* markImage = mark.AddComponent<Image>();
    Toggle* toggle = go.AddComponent<Toggle>();
    toggle->m_Graphic = markImage;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // Fixes the starting state without an entry in the record.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FLOAT_EQ(markImage->canvasAlpha(), 0.0f);
    // The mark lies over this point too, and the click still has to reach the toggle, its parent.
    events.Click({400, 300});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(markImage->canvasAlpha(), 1.0f);
    toggle->SetIsOn(true); // no change, no event
    toggle->SetIsOn(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(UiWidgets, SliderClampsRoundsAndFollowsThePointer)
{
    GameObject& go = Widget("Slider", nullptr, {0, 0}, {200, 20}); // x 300..500
    go.AddComponent<Image>();
    GameObject& fillArea = Widget("Fill Area", &go);
    Rect(fillArea).m_AnchorMin = {0, 0};
    Rect(fillArea).m_AnchorMax = {1, 1};
    Rect(fillArea).m_SizeDelta = {0, 0};
    // With no size of its own the fill is as wide as its anchors span, so moving anchorMax.x is
    // what shows the value.
    GameObject& fill = Widget("Fill", &fillArea, {0, 0}, {0, 0});
    fill.AddComponent<Image>();
    Slider* slider = go.AddComponent<Slider>();
    slider->m_FillRect = &Rect(fill);
    // The range is set before the listener is added, so the record starts with the first SetValue.
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    slider->SetValue(12);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.3f);
    EXPECT_FLOAT_EQ(Rect(fill).anchorMax().x, 0.3f); // the fill shows the value

    // (350 - 300) / 200 * 10 = 2.5 rounds to 3, which is already the value, so nothing is
    // reported.
    events.PointerDown(-1, {350, 300});  // a quarter along
    EXPECT_FLOAT_EQ(slider->value(), 3); // 2.5 rounds half away from zero
    // 470 gives 8.5 and 482 gives 9.1; both round to 9, so the whole drag reports a single change.
    events.PointerMove(-1, {470, 300});
    events.PointerMove(-1, {482, 300}); // dragging: 9.1
    events.PointerUp(-1, {482, 300});
    EXPECT_FLOAT_EQ(slider->value(), 9);
    EXPECT_EQ(seen, (std::vector<float>{10, 0, 3, 9}));
    slider->SetValueWithoutNotify(5);
    EXPECT_EQ(seen.size(), 4u);
}

class UiInputFields : public UiFixture
{
protected:
    InputField* field = nullptr;
    Text* text = nullptr;
    Image* placeholder = nullptr;
    // As members of the derived class these are destroyed before the base fixture's world, hence
    // the TearDown below.
    std::vector<std::string> changed, ended;

    void SetUp() override
    {
        // Must come first, because it makes the canvas that Widget hangs things on.
        UiFixture::SetUp();
        GameObject& go = Widget("Input", nullptr, {0, 0}, {200, 40});
        go.AddComponent<Image>();
        text = Widget("Text", &go).AddComponent<Text>();
        placeholder = Widget("Placeholder", &go).AddComponent<Image>();
        field = go.AddComponent<InputField>();
        field->m_TextComponent = text;
        field->m_Placeholder = placeholder;
        field->SetCharacterLimit(5);
        field->onValueChanged.AddListener([&](std::string s) { changed.push_back(s); });
        field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
    }
    // A field still focused ends its edit as the world goes; the lists must still exist then.
    void TearDown() override { world.Shutdown(); }
};

TEST_F(UiInputFields, CharacterLimitCutsTypedAndSetText)
{
    field->ActivateInputField();
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(events.focusedField(), field);
    events.TypeText("abc");
    // Only two characters still fit, so "de" goes in and the rest is dropped, with one notice for
    // the whole call.
    events.TypeText("defgh");
    EXPECT_EQ(field->text(), "abcde");
    EXPECT_EQ(changed, (std::vector<std::string>{"abc", "abcde"}));
    events.TypeText("z"); // full: nothing changes, nothing reported
    EXPECT_EQ(changed.size(), 2u);
    events.Backspace();
    EXPECT_EQ(field->text(), "abcd");
    field->SetText("0123456789");
    EXPECT_EQ(field->text(), "01234");
    // The limit counts characters, not bytes.
    field->SetText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"); // six e-acutes
    // Each of these characters is two bytes, so the five that are kept take ten; a cut by bytes
    // would split the third.
    EXPECT_EQ(Utf8Length(field->text()), 5u);
    // Backspace removes both bytes of the last character and leaves four whole ones.
    events.Backspace();
    EXPECT_EQ(field->text(), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    // Typing, deleting and setting the text all leave the edit open.
    EXPECT_TRUE(ended.empty());
}

TEST_F(UiInputFields, SubmitEndsTheEditOnceAndTheTextShows)
{
    EXPECT_TRUE(placeholder->enabled());
    field->ActivateInputField();
    events.TypeText("Ann");
    EXPECT_EQ(text->text(), "Ann");
    EXPECT_FALSE(placeholder->enabled());
    events.Submit();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
    events.Submit(); // nothing focused any more
    // The field has already lost the focus, so this must not report a second end.
    field->DeactivateInputField();
    EXPECT_EQ(ended.size(), 1u);
    // A second field taking the focus ends the first one's edit.
    field->ActivateInputField();
    GameObject& other = Widget("Other", nullptr, {0, 100}, {200, 40});
    InputField* second = other.AddComponent<InputField>();
    second->ActivateInputField();
    // The field still holds "Ann", so this edit reports it again although nothing was typed.
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann", "Ann"}));
    EXPECT_TRUE(second->isFocused());
    EXPECT_FALSE(field->isFocused());
}

TEST_F(UiInputFields, NonInteractableFieldsTakeNoFocus)
{
    GameObject& go = field->gameObject();
    // The field's own flag is untouched; the group on the same object is what refuses the focus,
    // both for the direct call and for the click.
    go.AddComponent<CanvasGroup>()->SetInteractable(false);
    field->ActivateInputField();
    EXPECT_FALSE(field->isFocused());
    events.Click({400, 300});
    EXPECT_FALSE(field->isFocused());
}

TEST_F(UiWidgets, OpacityAndInteractableCombineDownTheTree)
{
    GameObject& outer = Widget("Outer");
    GameObject& inner = Widget("Inner", &outer);
    GameObject& leaf = Widget("Leaf", &inner);
    CanvasGroup* a = outer.AddComponent<CanvasGroup>();
    CanvasGroup* b = inner.AddComponent<CanvasGroup>();
    a->SetAlpha(0.5f);
    b->SetAlpha(0.4f);
    // Alphas multiply down the tree: 0.5 * 0.4 = 0.2. The leaf has no group of its own.
    EXPECT_FLOAT_EQ(GroupStateOf(leaf).alpha, 0.2f);
    a->SetInteractable(false);
    EXPECT_FALSE(GroupStateOf(leaf).interactable);
    b->m_IgnoreParentGroups = true; // starts afresh below the inner group
    EXPECT_FLOAT_EQ(GroupStateOf(leaf).alpha, 0.4f);
    EXPECT_TRUE(GroupStateOf(leaf).interactable);
    // Its ignore flag goes with it, so the outer group's 0.5 reaches the leaf again.
    b->SetEnabled(false); // a disabled group has no effect
    EXPECT_FLOAT_EQ(GroupStateOf(leaf).alpha, 0.5f);
}
} // namespace
} // namespace UiTest
