/*
 * Tests which button the back key presses when several could answer it. Back buttons are kept on a
 * static stack in the order they were enabled, and the key goes to the one enabled last. The
 * fixture builds a small menu, counts the clicks on A and B, and injects Escape through the input
 * system. The info popup is covered too: it either takes the key with its own button or blocks it.
 */
#include "input/InputSystem.h"
#include "scene/World.h"
#include "support/WorldFixture.h"
#include "ui/BackButton.h"
#include "ui/Button.h"
#include "ui/LobbyInfoPanel.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Vostrel::UI;

namespace
{
// Two back buttons (A enabled before B), a button whose press opens an overlay with its own
// back button, and the info popup with its button and blocker.
class BackKey : public Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The stack is static and outlives each test's world, so entries left by another test
        // would otherwise receive the key first.
        BackButton::s_buttonStack.clear();
        WriteScene("Menu", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "A", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "BackButton"}]},
                {"name": "B", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "BackButton"}]},
                {"name": "Info", "active": false, "components": [{"type": "LobbyInfoPanel",
                    "m_InfoText": {"path": "Canvas/Info/Text", "component": "Text"},
                    "m_SingleButton": {"path": "Canvas/Info/Ok", "component": "Button"},
                    "m_BackBlocker": {"path": "Canvas/Info/Blocker", "component": "BackButtonBlocker"}}],
                 "children": [
                    {"name": "Text", "components": [{"type": "Text"}]},
                    {"name": "Ok", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "BackButton"}]},
                    {"name": "Blocker", "components": [{"type": "BackButtonBlocker"}]}]}]}]})");
        Load("Menu");
        Count("Canvas/A", m_A);
        Count("Canvas/B", m_B);
    }
    void TearDown() override
    {
        // The base class tears down first, so whatever that leaves on the stack is cleared as
        // well.
        WorldFixture::TearDown();
        BackButton::s_buttonStack.clear();
    }
    void Count(const char* path, int& counter)
    {
        // The counters are captured by reference, so they have to live as long as the listeners;
        // they are members of the fixture for that reason.
        world().Find(path)->GetComponent<UI::Button>()->onClick.AddListener([&counter] { ++counter; });
    }
    // Holds the key for one frame and releases it for another. Without the release frame a second
    // call would look like a key still held, not like a new press.
    void PressBack()
    {
        world().System<InputSystem>().InjectKey(KeyCode::Escape, true);
        RunFrames(1);
        world().System<InputSystem>().InjectKey(KeyCode::Escape, false);
        RunFrames(1);
    }
    // The popup starts inactive, so the search has to include inactive objects.
    LobbyInfoPanel& Info() { return *world().FindObjectOfType<LobbyInfoPanel>(true); }
    int m_A = 0, m_B = 0;
};
} // namespace

TEST_F(BackKey, ActsOnlyOnTheButtonEnabledLast)
{
    PressBack();
    EXPECT_EQ(m_A, 0);
    EXPECT_EQ(m_B, 1);

    // Disabling B takes it off the stack, which makes A the last one enabled.
    world().Find("Canvas/B")->SetActive(false);
    PressBack();
    EXPECT_EQ(m_A, 1);
    EXPECT_EQ(m_B, 1);

    // A is still on top of the stack but cannot be pressed, so its count stays at 1.
    world().Find("Canvas/A")->GetComponent<UI::Button>()->SetInteractable(false);
    PressBack();
    EXPECT_EQ(m_A, 1);
}

TEST_F(BackKey, OnePressActsOnceWhenItEnablesAnotherBackButton)
{
    // B opens an overlay whose back button is A again: pressing B must not also press A.
    GameObject* a = world().Find("Canvas/A");
    // Taking A off the stack first means that B's click puts it back on top while the same key
    // press is still being handled.
    a->SetActive(false);
    world().Find("Canvas/B")->GetComponent<UI::Button>()->onClick.AddListener([a] { a->SetActive(true); });
    PressBack();
    EXPECT_EQ(m_B, 1);
    EXPECT_EQ(m_A, 0);
    PressBack();
    EXPECT_EQ(m_A, 1);
}

TEST_F(BackKey, InfoPopupWithoutButtonBlocksTheBackKey)
{
    // The last argument hides the popup's button. The blocker then takes the key, so neither the
    // popup nor the buttons behind it react.
    Info().Display("Connecting...", nullptr, false);
    EXPECT_FALSE(world().FindObjectOfType<LobbyInfoPanel>()->m_SingleButton->gameObject().activeSelf());
    PressBack();
    EXPECT_EQ(m_A + m_B, 0);
    EXPECT_TRUE(Info().gameObject().activeSelf());
    EXPECT_EQ(Info().m_InfoText->text(), "Connecting...");
}

TEST_F(BackKey, InfoPopupButtonRunsItsCallbackThenClosesAndReplacesTheOldOne)
{
    int first = 0, second = 0;
    Info().Display(
        "one", [&] { ++first; }, true);
    Info().Display(
        "two",
        [&]
        {
            ++second;
            EXPECT_TRUE(Info().gameObject().activeSelf()); // the callback runs before the close
        },
        true);
    // With a button shown the blocker must be off, or it would swallow the key before the popup's
    // button got it.
    EXPECT_FALSE(Info().m_BackBlocker->gameObject().activeSelf());
    PressBack(); // the popup's own button is the last back button
    // The second Display replaced the first callback instead of adding to it, so one press runs
    // only the later one.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(Info().gameObject().activeSelf());
    EXPECT_EQ(m_A + m_B, 0);
}
