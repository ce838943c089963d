/*
 * Checks how pointer input reaches widgets: which one is hit, when a press turns into a click or a
 * drag, and when a text field gains or loses focus. Some tests hand screen positions straight to
 * the event system, while others inject mouse or touch input into the input system and step the
 * world, covering the way from device to handler. Listeners and handlers record what reaches them
 * in counters or call lists, which the tests then compare. Injections made before the same step
 * belong to one frame, so where the steps stand is part of what is tested.
 */
#include "UiTestSupport.h"

#include "input/InputSystem.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"

namespace UiTest
{
namespace
{
// Widgets are placed by the offset of their centre from the middle of the 800 x 600 screen, with y
// upwards. A position of {-300, -200} therefore puts the centre at pointer position (100, 100),
// and {0, 0} puts it at (400, 300).
class UiEvents : public UiFixture
{
protected:
    // A button with an image, counting its clicks.
    Button& MakeButton(const std::string& name, int& clicks, GameObject* parent = nullptr,
                       glm::vec2 pos = {0, 0}, glm::vec2 size = {100, 100})
    {
        GameObject& go = Widget(name, parent, pos, size);
        go.AddComponent<Image>();
        Button* b = go.AddComponent<Button>();
        // The counter is captured by reference, so it must stay alive for as long as the button
        // can still be clicked.
        b->onClick.AddListener([&clicks] { ++clicks; });
        return *b;
    }
};

TEST_F(UiEvents, ANonInteractableGroupSwallowsClicksMeantForWhatIsBehind)
{
    int backClicks = 0, frontClicks = 0;
    Button& back = MakeButton("Back", backClicks, nullptr, {0, 0}, {800, 600});
    // The panel has no image of its own. What the pointer hits in front is the child button, which
    // comes under the panel's group.
    GameObject& panel = Widget("Panel", nullptr, {0, 0}, {300, 300});
    CanvasGroup* group = panel.AddComponent<CanvasGroup>();
    MakeButton("Front", frontClicks, &panel);
    group->SetInteractable(false);

    events.Click({400, 300});
    EXPECT_EQ(frontClicks, 0); // not interactable
    EXPECT_EQ(backClicks, 0);  // and the click does not fall through
    EXPECT_FALSE(back.isPressed());

    group->SetBlocksRaycasts(false); // now the panel lets the pointer through
    // With raycasts unblocked, the front button is skipped along with its group, so the same
    // position now hits the full-screen button behind it.
    events.Click({400, 300});
    EXPECT_EQ(frontClicks, 0);
    EXPECT_EQ(backClicks, 1);

    group->SetBlocksRaycasts(true);
    group->SetInteractable(true);
    events.Click({400, 300});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
}

TEST_F(UiEvents, SiblingOrderDecidesWhichWidgetIsInFront)
{
    int aClicks = 0, bClicks = 0;
    Button& a = MakeButton("A", aClicks);
    // A spans x 350 to 450 and B, shifted by 20, spans 370 to 470. Position 410 is therefore over
    // both, and 465 is over B alone.
    MakeButton("B", bClicks, nullptr, {20, 0});
    events.Click({410, 300}); // both cover it; B was added last and is in front
    EXPECT_EQ(bClicks, 1);
    EXPECT_EQ(aClicks, 0);
    // Changing the sibling order is enough to swap front and back, as neither button moves.
    a.transform().SetAsLastSibling();
    events.Click({410, 300});
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(events.Raycast({410, 300}), &a.gameObject());
    events.Click({465, 300}); // only B reaches there
    EXPECT_EQ(bClicks, 2);
}

TEST_F(UiEvents, CanvasSortingOrderPutsOneCanvasInFrontOfAllOthers)
{
    int menuClicks = 0, coverClicks = 0;
    MakeButton("Menu", menuClicks, nullptr, {0, 0}, {800, 600});
    GameObject& loadingObject = world.CreateGameObject("Loading");
    Canvas* loading = loadingObject.AddComponent<Canvas>();
    GameObject& cover = Widget("Cover", &loadingObject, {0, 0}, {800, 600});
    cover.AddComponent<Image>();
    cover.AddComponent<Button>()->onClick.AddListener([&] { ++coverClicks; });
    // The orders are set explicitly, 5 for the fixture's canvas and 10 for the loading one, so the
    // result does not rest on which canvas was created first.
    canvas->SetSortingOrder(5);
    loading->SetSortingOrder(10);
    events.Click({100, 100});
    EXPECT_EQ(coverClicks, 1);
    EXPECT_EQ(menuClicks, 0);
    // Deactivating the canvas object takes its cover out of the hit test as well, so the same
    // click now lands on the menu.
    loadingObject.SetActive(false);
    events.Click({100, 100});
    EXPECT_EQ(menuClicks, 1);
}

TEST_F(UiEvents, PointerOverWidgetIsAskedPerFinger)
{
    GameObject& pad = Widget("Pad", nullptr, {-300, -200}, {100, 100}); // around (100, 100)
    Image* image = pad.AddComponent<Image>();
    GameObject& label = Widget("Label", nullptr, {300, 200}, {100, 100});
    label.AddComponent<Image>()->SetRaycastTarget(false);

    events.PointerDown(0, {100, 100});
    // Finger 1 starts over empty screen, since the pad only covers 50 to 150 on both axes.
    events.PointerDown(1, {500, 400});
    events.PointerDown(2, {700, 500}); // over the label, which does not catch pointers
    EXPECT_TRUE(events.IsPointerOverGameObject(0));
    EXPECT_FALSE(events.IsPointerOverGameObject(1));
    EXPECT_FALSE(events.IsPointerOverGameObject(2));
    EXPECT_FALSE(events.IsPointerOverGameObject(7)); // unknown finger
    EXPECT_FALSE(events.IsPointerOverGameObject());  // the mouse has not been seen
    events.PointerMove(1, {110, 90});
    EXPECT_TRUE(events.IsPointerOverGameObject(1));
    // Finger 0 has not moved since its press. The answer still changes, so it has to follow the
    // current state of the widgets and not a hit remembered from the last pointer event.
    image->SetEnabled(false);
    EXPECT_FALSE(events.IsPointerOverGameObject(0));

    // Device samples: a finger that disappears lifts and is forgotten.
    image->SetEnabled(true);
    // Each list is the full set of pointers present at that moment. The second one leaves out
    // finger 0, which is how its disappearance is expressed, while pointer -1 stays without being
    // pressed.
    events.ProcessSamples({{-1, {100, 100}, false}, {0, {100, 100}, true}});
    EXPECT_TRUE(events.IsPointerOverGameObject(-1));
    events.ProcessSamples({{-1, {100, 100}, false}});
    EXPECT_FALSE(events.IsPointerOverGameObject(0));
}

TEST_F(UiEvents, FingersFromTheInputModuleReachTheWidgets)
{
    int clicks = 0;
    MakeButton("Fire", clicks, nullptr, {-300, -200}); // around (100, 100)
    InputSystem& input = world.System<InputSystem>();
    input.InjectTouch(3, TouchAction::Down, {100, 100});
    // The second finger lands away from the button, which shows that the two ids are tracked
    // apart.
    input.InjectTouch(4, TouchAction::Down, {600, 400});
    world.Step(1.0f / 60);
    EXPECT_TRUE(events.IsPointerOverGameObject(3));
    EXPECT_FALSE(events.IsPointerOverGameObject(4));
    input.InjectTouch(3, TouchAction::Up, {100, 100});
    world.Step(1.0f / 60);
    world.Step(1.0f / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(events.IsPointerOverGameObject(3)); // lifted and gone
}

// Writes down the order in which the handlers are called, so that a test can compare a whole
// gesture with one list and also notice a click that should not be there.
struct DragRecorder : Behaviour, IBeginDragHandler, IDragHandler, IEndDragHandler, IPointerClickHandler
{
    std::vector<std::string> calls;
    glm::vec2 last{0.0f};
    void OnBeginDrag(PointerEventData& d) override
    {
        calls.push_back("begin");
        // Begin stores where the press happened, not where the pointer was when the threshold was
        // passed. Drag and end store the current position.
        last = d.pressPosition;
    }
    void OnDrag(PointerEventData& d) override
    {
        calls.push_back("drag");
        last = d.position;
    }
    void OnEndDrag(PointerEventData& d) override
    {
        calls.push_back("end");
        last = d.position;
    }
    void OnPointerClick(PointerEventData&) override { calls.push_back("click"); }
};

TEST_F(UiEvents, DragBeginsPastTheThresholdAndReplacesTheClick)
{
    GameObject& preview = Widget("Preview", nullptr, {0, 0}, {400, 400});
    preview.AddComponent<Image>();
    // The child covers 375 to 425 around the centre, so the press at (400, 300) hits it and must
    // climb to the recorder on its parent.
    GameObject& child = Widget("Child", &preview, {0, 0}, {50, 50}); // handlers are found upwards
    child.AddComponent<Image>();
    DragRecorder* rec = preview.AddComponent<DragRecorder>();

    events.PointerDown(-1, {400, 300});
    events.PointerMove(-1, {405, 300}); // under the 10 px threshold
    EXPECT_TRUE(rec->calls.empty());
    // This one move is 100 px from the press, so it produces both "begin" and the first "drag".
    // The next move adds the second "drag".
    events.PointerMove(-1, {300, 300});
    events.PointerMove(-1, {200, 300});
    events.PointerUp(-1, {200, 300});
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_EQ(rec->last, glm::vec2(200, 300));

    rec->calls.clear();
    events.Click({400, 300});
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"click"}));
}

// Mouse transitions that all happen before one frame's input step, as a quick click at a low
// frame rate (or xdotool) delivers them.
TEST_F(UiEvents, QuickClicksWithinOneFrameReachTheButton)
{
    // The click count includes the release of a press held from before. In "release a held press,
    // click again" the first release completes one click and the following press and release make
    // the second, hence 2.
    struct Case
    {
        const char* name;
        bool heldBefore;
        std::vector<bool> transitions; // the left button, in order, within the frame
        int clicks;                    // after this frame and one more
        bool heldAfter;
    };
    const Case cases[] = {
        {"press and release", false, {true, false}, 1, false},
        {"two clicks", false, {true, false, true, false}, 2, false},
        {"click then a press that stays", false, {true, false, true}, 1, true},
        {"release a held press, click again", true, {false, true, false}, 2, false},
        {"release and press again", true, {false, true}, 1, true},
        {"a plain press", false, {true}, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a world of its own, so a button left held by one case cannot affect the
        // next.
        World w;
        World::Scope s{w};
        UISystem::Of(w).SetScreenSize({800, 600});
        GameObject& canvasGo = w.CreateGameObject("Canvas");
        canvasGo.AddComponent<Canvas>();
        GameObject& go = w.CreateGameObject("Button", &canvasGo.transform());
        go.AddComponent<RectTransform>()->m_SizeDelta = {100, 100};
        go.AddComponent<Image>();
        int clicks = 0;
        Button* button = go.AddComponent<Button>();
        button->onClick.AddListener([&clicks] { ++clicks; });
        InputSystem& input = w.System<InputSystem>();
        EventSystem::Of(w);
        input.InjectMousePosition({400, 300});
        if (c.heldBefore)
        {
            // The earlier press gets a step to itself, so that it is already a held press when the
            // transitions of the tested frame arrive.
            input.InjectMouseButton(0, true);
            w.Step(1.0f / 60);
            ASSERT_TRUE(button->isPressed());
        }
        // There is no step between the transitions. Reading only the final button state would miss
        // "press and release", which ends as it began.
        for (bool down : c.transitions)
            input.InjectMouseButton(0, down);
        w.Step(1.0f / 60);
        w.Step(1.0f / 60);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(button->isPressed(), c.heldAfter);
    }
}

TEST_F(UiEvents, AHeldPressStillDragsAndATouchTapClicks)
{
    GameObject& preview = Widget("Preview", nullptr, {0, 0}, {400, 400});
    preview.AddComponent<Image>();
    DragRecorder* rec = preview.AddComponent<DragRecorder>();
    InputSystem& input = world.System<InputSystem>();
    input.InjectMousePosition({400, 300});
    input.InjectMouseButton(0, true);
    world.Step(1.0f / 60);
    // One move in a frame of its own gives one "drag" after "begin", and the release in the next
    // frame adds only "end".
    input.InjectMousePosition({300, 300});
    world.Step(1.0f / 60);
    input.InjectMouseButton(0, false);
    world.Step(1.0f / 60);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"begin", "drag", "end"}));

    // A finger down and up within one frame, directly and through --touch's mouse finger.
    for (bool mouseAsTouch : {false, true})
    {
        SCOPED_TRACE(mouseAsTouch ? "mouse as touch" : "finger");
        rec->calls.clear();
        input.SetMouseAsTouch(mouseAsTouch);
        if (mouseAsTouch)
        {
            // No position is injected here: the mouse is still at (300, 300) from the drag above,
            // which is inside the preview's 200 to 600 range.
            input.InjectMouseButton(0, true);
            input.InjectMouseButton(0, false);
        }
        else
        {
            input.InjectTouch(2, TouchAction::Down, {400, 300});
            input.InjectTouch(2, TouchAction::Up, {400, 300});
        }
        world.Step(1.0f / 60);
        world.Step(1.0f / 60);
        EXPECT_EQ(rec->calls, (std::vector<std::string>{"click"}));
    }
}

TEST_F(UiEvents, PressingAFieldFocusesItAndPressingElsewhereEndsTheEdit)
{
    GameObject& fieldObject = Widget("Name", nullptr, {0, 100}, {200, 40});
    fieldObject.AddComponent<Image>();
    GameObject& textObject = Widget("Text", &fieldObject, {0, 0}, {200, 40});
    Text* text = textObject.AddComponent<Text>();
    // The text covers the whole field, so it is kept from catching pointers and the press lands on
    // the field's own image.
    text->SetRaycastTarget(false);
    auto* field = fieldObject.AddComponent<InputField>();
    field->m_TextComponent = text;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });

    events.Click({400, 400});
    ASSERT_TRUE(field->isFocused());
    events.TypeText("Bob");
    EXPECT_EQ(text->text(), "Bob"); // shown in its text component
    // The field spans 300 to 500 by 380 to 420, so this press is inside it and must not report an
    // end of the edit.
    events.Click({400, 400});       // pressing the field again keeps the edit going
    EXPECT_TRUE(ended.empty());
    events.Click({50, 50}); // empty screen
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Bob"}));
    // Losing focus keeps the text, so the field must still hold "Bob" after this.
    events.TypeText("x"); // nothing focused: typing goes nowhere
    EXPECT_EQ(field->text(), "Bob");
}
} // namespace
} // namespace UiTest
