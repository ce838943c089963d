/*
 * Loads widgets from authored content and checks that their fields, handlers and error messages
 * come through. The fixture tests write a scene as JSON, load it, and then drive the widgets by
 * pointer or by direct calls. MenuScript records what the authored handlers pass to it, so a call
 * can be followed from the JSON to the method. The last test does the same with the showcase
 * template, in a world it sets up itself and without a window.
 */
#include "support/WorldFixture.h"

#include "core/Log.h"
#include "render/Camera.h"
#include "render/Texture.h"
#include "scene/ComponentRegistry.h"
#include "ui/Button.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Outline.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UIAnimator.h"
#include "ui/UISystem.h"

namespace UiTest
{
// A screen script with handlers authored on widgets.
struct MenuScript : Engine::Behaviour
{
    std::vector<int> pages;
    // Starts at a value the test never sends, so a handler that did not run cannot look like one
    // that did.
    float volume = -1;
    void ChangePage(int dir) { pages.push_back(dir); }
    void OnVolumeChanged(float v) { volume = v; }
};
} // namespace UiTest

// Scenes refer to the component by this string, which differs from the class name; the two lines
// below make its methods callable from an authored m_Method.
ENGINE_REGISTER_COMPONENT(UiTest::MenuScript, "UiTestMenuScript");
ENGINE_REGISTER_UI_METHOD(UiTest::MenuScript, ChangePage);
ENGINE_REGISTER_UI_METHOD(UiTest::MenuScript, OnVolumeChanged);

namespace UiTest
{
namespace
{
using namespace Engine;
using namespace Engine::UI;

class UiContent : public Testing::WorldFixture
{
};

TEST_F(UiContent, ScenesAuthorWidgetsAndTheirHandlers)
{
    // The two handlers cover both ways to name a method: plain "ChangePage" and
    // "MenuScript.OnVolumeChanged" with the class in front. The first brings its own argument in
    // m_Int, while the second leaves it out and takes the slider's value.
    WriteScene("Menu", R"({"objects": [
      {"name": "Script", "components": [{"type": "UiTestMenuScript"}]},
      {"name": "Canvas", "components": [
         {"type": "Canvas", "m_SortingOrder": 3},
         {"type": "CanvasScaler", "m_ReferenceResolution": [1600, 1200], "m_MatchWidthOrHeight": 0}],
       "children": [
         {"name": "Next", "components": [
            {"type": "RectTransform", "m_AnchorMin": [1, 0], "m_AnchorMax": [1, 0], "m_Pivot": [1, 0],
             "m_AnchoredPosition": [-10, 10], "m_SizeDelta": [200, 100]},
            {"type": "Image", "m_Color": "#FF8000"},
            {"type": "Button", "m_OnClick": [
               {"m_Target": {"path": "Script", "component": "UiTestMenuScript"}, "m_Method": "ChangePage",
                "m_Int": 1}]}],
          "children": [
            {"name": "Label", "components": [
               {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1], "m_SizeDelta": [0, 0]},
               {"type": "Text", "m_Text": "<color=red>NEXT</color>", "m_FontSize": 30, "m_Alignment": 4,
                "m_RaycastTarget": false}]}]},
         {"name": "Volume", "components": [
            {"type": "RectTransform", "m_SizeDelta": [400, 40]},
            {"type": "Image"},
            {"type": "Slider", "m_Value": 0.5, "m_OnValueChanged": [
               {"m_Target": {"path": "Script", "component": "UiTestMenuScript"},
                "m_Method": "MenuScript.OnVolumeChanged"}]}]}]}
    ]})");
    Load("Menu");
    UISystem& ui = UISystem::Of(world());
    // A width of 800 against the reference 1600 gives a scale of 0.5, so the 200 x 100 button
    // covers 100 x 50 px.
    ui.SetScreenSize({800, 600});
    EventSystem& events = EventSystem::Of(world());
    auto* script = world().Find("Script")->GetComponent<MenuScript>();
    Image* next = world().Find("Canvas/Next")->GetComponent<Image>();
    EXPECT_EQ(next->color().ToHex(), "#FF8000");

    // Lower-right corner, 5 px in (10 canvas units at scale 0.5), 100 x 50 px.
    events.Click({800 - 5 - 50, 5 + 25});
    // The label stretches over the whole button, but with m_RaycastTarget false the click still
    // reaches the button, and the authored 1 arrives as the argument.
    EXPECT_EQ(script->pages, std::vector<int>{1});
    world().Find("Canvas/Next")->GetComponent<Button>()->Press();
    // Press runs the same authored calls without a pointer, so a second 1 is added.
    EXPECT_EQ(script->pages, (std::vector<int>{1, 1}));

    Slider* volume = world().Find("Canvas/Volume")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(volume->value(), 0.5f);
    volume->SetValue(0.75f); // the event's own value reaches the handler
    EXPECT_FLOAT_EQ(script->volume, 0.75f);

    RunFrames(2); // headless frames lay out without drawing
    EXPECT_EQ(ui.stats().canvases, 1);
    ui.BuildFrame(kFrame); // draw lists build all the same without a window
    EXPECT_GT(ui.stats().vertices, 6);
}

TEST_F(UiContent, AuthoredCallToAMissingMethodWarnsAndOthersStillRun)
{
    // The call that cannot be resolved comes first, so the second one running proves that the
    // press carried on past it.
    WriteScene("Broken", R"({"objects": [
      {"name": "Script", "components": [{"type": "UiTestMenuScript"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button", "m_OnClick": [
          {"m_Target": {"path": "Script", "component": "UiTestMenuScript"}, "m_Method": "Missing"},
          {"m_Target": {"path": "Script", "component": "UiTestMenuScript"}, "m_Method": "ChangePage", "m_Int": -1}
        ]}]}]}]})");
    Load("Broken");
    // Capture starts after loading, so the warning found below comes from the press and not from
    // reading the scene.
    LogCapture log;
    world().Find("Canvas/B")->GetComponent<Button>()->Press();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Missing\""));
    EXPECT_EQ(world().Find("Script")->GetComponent<MenuScript>()->pages, std::vector<int>{-1});
}

// An outline is a shadow drawn four times: both read the same authored fields, and each is found
// as what it is.
TEST_F(UiContent, AuthoredShadowsAndOutlinesKeepTheirFields)
{
    // The two objects differ on purpose: the shadow's colour has alpha digits and turns
    // m_UseGraphicAlpha off, while the outline leaves both out and so shows the defaults, full
    // alpha and true.
    WriteScene("Effects", R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
        {"name": "Shadowed", "components": [{"type": "RectTransform"}, {"type": "Text", "m_Text": "Hi"},
           {"type": "Shadow", "m_EffectColor": "#FF000080", "m_EffectDistance": [2, -3],
            "m_UseGraphicAlpha": false}]},
        {"name": "Outlined", "components": [{"type": "RectTransform"}, {"type": "Image"},
           {"type": "Outline", "m_EffectColor": "#00FF00", "m_EffectDistance": [4, 5]}]}]}]})");
    Load("Effects");
    struct Case
    {
        const char* path;
        bool outline;
        const char* colour;
        glm::vec2 distance;
        bool graphicAlpha;
    };
    for (const Case& c : {Case{"C/Shadowed", false, "#FF000080", {2, -3}, false},
                          Case{"C/Outlined", true, "#00FF00FF", {4, 5}, true}})
    {
        SCOPED_TRACE(c.path);
        GameObject* go = world().Find(c.path);
        ASSERT_NE(go, nullptr);
        // Asking for a Shadow finds an Outline as well, so this lookup serves both cases; the
        // Outline lookup below tells them apart.
        Shadow* effect = go->GetComponent<Shadow>();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(go->GetComponent<Outline>() != nullptr, c.outline);
        EXPECT_EQ(effect->effectColor().ToHex(true), c.colour);
        EXPECT_EQ(effect->effectDistance(), c.distance);
        EXPECT_EQ(effect->useGraphicAlpha(), c.graphicAlpha);
    }
}

TEST_F(UiContent, BadWidgetFieldsNameTheFileAndField)
{
    WriteScene("Bad", R"({"objects": [{"name": "C", "components": [
        {"type": "Canvas"}, {"type": "Image", "m_Color": "orange-ish"}]}]})");
    // The message itself is under test, so the exception is caught and searched instead of merely
    // being expected.
    try
    {
        Load("Bad");
        // FAIL records the failure and returns without throwing, so the handler below does not
        // catch it.
        FAIL() << "expected a content error";
    }
    catch (const ContentError& e)
    {
        EXPECT_NE(std::string(e.what()).find("m_Color"), std::string::npos) << e.what();
        // Both the field and the file must be named, so that an author can find the bad value from
        // the message alone.
        EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
    }
}
// The showcase's widgets, from the repository's own content.
TEST(UiShowcase, TemplateWidgetsWorkHeadless)
{
    World world;
    World::Scope scope(world);
    UISystem& ui = UISystem::Of(world);
    ui.SetScreenSize({1280, 720});
    EventSystem& events = EventSystem::Of(world);
    GameObject& eye = world.CreateGameObject("Main Camera");
    eye.transform().SetPosition({5, 7, -11});
    eye.transform().SetEulerAngles({28.3f, -24.4f, 0});
    // Camera::main() is asked near the end to place a world point on screen, so this camera has to
    // be the main one.
    eye.AddComponent<Camera>()->SetIsMainCamera(true);
    GameObject& root = world.InstantiateTemplate("showcase/ShowcaseUI");
    // Paths start below the template's root and mirror its hierarchy, so a widget renamed in the
    // content must be renamed here too.
    auto find = [&](const char* path) { return root.transform().Find(path); };
    auto centre = [&](const char* path)
    {
        RectTransform& rt = *find(path)->gameObject().GetComponent<RectTransform>();
        // Turns the middle of the widget's own rectangle into screen pixels, so clicks follow the
        // layout and need no fixed coordinates.
        return *ui.LocalToScreen(rt, rt.rect().center());
    };
    // One step comes before any widget is read or clicked, so the template's components have had a
    // frame to set themselves up.
    world.Step(1.0f / 60);

    // The slider drives the health gauge through its authored call.
    Image* health = find("Screen/Panel/HealthBar/Fill")->gameObject().GetComponent<Image>();
    EXPECT_FLOAT_EQ(health->fillAmount(), 0.7f);
    RectTransform& volume =
        *find("Screen/Panel/Volume/Fill Area")->gameObject().GetComponent<RectTransform>();
    // Clicks a quarter of the way along the slider's fill area: its left edge plus 0.25 of its
    // width, in the area's local units.
    events.Click(*ui.LocalToScreen(volume, {volume.rect().x + volume.rect().width * 0.25f, 0}));
    // The gauge went from 0.7 to the slider's new value, which shows that the authored call ran;
    // the margin allows for pixel rounding.
    EXPECT_NEAR(health->fillAmount(), 0.25f, 0.01f);

    // The button plays its label's pulse.
    UIAnimator* pulse = find("Screen/Panel/Play/Label")->gameObject().GetComponent<UIAnimator>();
    // Checked before the click, so a pulse that was already playing could not pass for the
    // button's work.
    EXPECT_FALSE(pulse->isPlaying());
    events.Click(centre("Screen/Panel/Play"));
    EXPECT_TRUE(pulse->isPlaying());

    // The name field takes typing up to its limit; the toggle flips.
    InputField* name = find("Screen/Panel/Name")->gameObject().GetComponent<InputField>();
    // The click gives the field the focus; the typed text names no target of its own.
    events.Click(centre("Screen/Panel/Name"));
    events.TypeText("Commander Vostrel");
    // Twelve characters are kept, counting the space, and the rest of the typed name is dropped.
    EXPECT_EQ(name->text(), "Commander Vo");
    Toggle* lefty = find("Screen/Panel/Lefty")->gameObject().GetComponent<Toggle>();
    events.Click(centre("Screen/Panel/Lefty/Box"));
    EXPECT_TRUE(lefty->isOn());

    // The monitor shows the security camera's render texture; the box gauge sits over the box.
    Image* monitor = find("Screen/Monitor")->gameObject().GetComponent<Image>();
    // The cast gives null for any other kind of texture and for none at all, so both would fail
    // here.
    EXPECT_NE(dynamic_cast<RenderTexture*>(monitor->texture().get()), nullptr);
    const glm::vec2 gauge = centre("BoxGauge/Fill");
    // The gauge must land within a pixel of where the camera projects this point, 2.1 units above
    // the world's origin.
    const glm::vec3 overBox = Camera::main()->WorldToScreenPoint({0, 2.1f, 0});
    EXPECT_NEAR(gauge.x, overBox.x, 1.0f);
    EXPECT_NEAR(gauge.y, overBox.y, 1.0f);
    // The gauge's own fill is the topmost thing under the pointer there, so no other widget covers
    // it.
    EXPECT_EQ(events.Raycast(gauge), &find("BoxGauge/Fill")->gameObject());
    ui.BuildFrame(1.0f / 60);
    EXPECT_EQ(ui.stats().canvases, 2);
}
} // namespace
} // namespace UiTest
