/*
 * Builds UI frames without a window and inspects the ImGui draw data they produce: vertices,
 * colours, clip rectangles and the order of lists. UiDrawing::Frame flattens that data into plain
 * vertices in drawing order, so a later entry lies on top of an earlier one. Tests that need
 * indices or commands read ImDrawData directly. Most expected pixels follow from an 800 x 600
 * screen whose centre, 400, 300, is where the widgets sit.
 */
#include "UiTestSupport.h"

#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Outline.h"
#include "ui/RectMask2D.h"
#include "ui/Shadow.h"
#include "ui/Text.h"

#include <functional>
#include <imgui.h>
#include <map>
#include <tuple>

namespace UiTest
{
namespace
{
struct Vertex
{
    glm::vec2 pos;
    uint8_t r, g, b, a;
};

class UiDrawing : public UiFixture
{
protected:
    // Builds one frame and copies its vertices out, list by list. The copy matters because ImGui
    // reuses its buffers for the next frame, and tests compare one frame with another. No draw
    // data gives an empty vector.
    std::vector<Vertex> Frame()
    {
        ImDrawData* data = ui.BuildFrame(1.0f / 60);
        std::vector<Vertex> out;
        for (int l = 0; data && l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                out.push_back({{v.pos.x, v.pos.y},
                               static_cast<uint8_t>(v.col >> IM_COL32_R_SHIFT),
                               static_cast<uint8_t>(v.col >> IM_COL32_G_SHIFT),
                               static_cast<uint8_t>(v.col >> IM_COL32_B_SHIFT),
                               static_cast<uint8_t>(v.col >> IM_COL32_A_SHIFT)});
        return out;
    }
    // Counts vertices of exactly this colour and skips fully transparent ones; a plain rectangle
    // counts as 4.
    static int Count(const std::vector<Vertex>& vs, uint8_t r, uint8_t g, uint8_t b)
    {
        int n = 0;
        for (const Vertex& v : vs)
            n += (v.r == r && v.g == g && v.b == b && v.a > 0) ? 1 : 0;
        return n;
    }
};

TEST_F(UiDrawing, GroupOpacityMultipliesIntoTheDrawnColour)
{
    GameObject& outer = Widget("Outer");
    outer.AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject& inner = Widget("Inner", &outer);
    inner.AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Image* image = Widget("Image", &inner).AddComponent<Image>();
    image->SetColor({1, 0, 0, 0.8f});
    const auto vs = Frame();
    ASSERT_EQ(vs.size(), 4u); // a rectangle's corners, shared by its two triangles
    for (const Vertex& v : vs)
    {
        // Opacity goes into the alpha alone; the red stays at full strength and is not multiplied
        // by it.
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.a, 51); // 0.8 x 0.5 x 0.5
    }
    // Screen is y-down in the draw data: the image spans 350..450 by 250..350.
    EXPECT_FLOAT_EQ(vs[0].pos.x, 350);
    // The first corner is the lower left one, so in y-down pixels it has the larger y.
    EXPECT_FLOAT_EQ(vs[0].pos.y, 350);
}

TEST_F(UiDrawing, RichTextRunsAreDrawnInTheirColours)
{
    Text* text = Widget("Label", nullptr, {0, 0}, {400, 50}).AddComponent<Text>();
    text->SetColor(Color::blue);
    text->SetFontSize(20);
    text->SetText("<color=#00FF00>Go</color> stop <b>now</b>");
    const auto vs = Frame();
    EXPECT_GT(Count(vs, 0, 255, 0), 0);
    EXPECT_GT(Count(vs, 0, 0, 255), 0);
    // The text outside the colour tag, bold part included, takes the label's own blue.
    EXPECT_EQ(Count(vs, 255, 255, 255), 0); // no white: every run has a colour
    // The green run comes first, left of the blue ones.
    float greenMaxX = 0, blueMinX = 1e9f;
    for (const Vertex& v : vs)
    {
        if (v.g == 255 && v.b == 0)
            greenMaxX = std::max(greenMaxX, v.pos.x);
        if (v.b == 255)
            blueMinX = std::min(blueMinX, v.pos.x);
    }
    // One pixel of slack allows for glyph quads that touch or slightly overlap at the border of
    // two runs.
    EXPECT_LT(greenMaxX, blueMinX + 1);
}

// A label keeps its laid-out lines between frames; every change to what they depend on must show
// at once, drawn exactly as a label given those settings from the start.
TEST_F(UiDrawing, AKeptLabelLayoutFollowsEveryChange)
{
    auto label = [&](const char* name)
    {
        Text* text = Widget(name, nullptr, {0, 0}, {300, 80}).AddComponent<Text>();
        text->SetText("<color=#00FF00>Bea</color> blew Cid to bits");
        text->SetColor(Color::white);
        Outline* outline = text->gameObject().AddComponent<Outline>();
        // The half-transparent outline adds copies of the glyphs, so these too must follow each
        // change.
        outline->SetEffectColor({0, 0, 0, 0.5f});
        return text;
    };
    struct Change
    {
        const char* what;
        std::function<void(Text&)> apply;
    };
    // Each change is applied to a new label with the starting settings, so the rows are
    // independent and can be reordered.
    const std::vector<Change> changes = {
        {"text", [](Text& t) { t.SetText("Cid blew <color=#FF0000>Bea</color> up"); }},
        {"size", [](Text& t) { t.SetFontSize(22); }},
        {"width",
         [](Text& t) {
             // This change goes through the rectangle, not the label, so the label has to notice
             // it without one of its own setters being called.
             t.rectTransform()->SetSizeDelta({60, 80});
         }},
        {"colour", [](Text& t) { t.SetColor(Color::green); }}, // merges with the green run
        {"opacity",
         [](Text& t) {
             t.SetColor({1, 1, 1, 0.4f});
         }},
        {"alignment", [](Text& t) { t.SetAlignment(TextAnchor::MiddleRight); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        Text* kept = label("Kept");
        Frame(); // laid out and kept
        change.apply(*kept);
        const auto changed = Frame();
        // The kept label must be gone before the fresh one is drawn, or the next frame would hold
        // both; the frame run below completes the destruction.
        Destroy(kept->gameObject());
        world.RunFrames(1);
        Text* fresh = label("Fresh");
        change.apply(*fresh);
        const auto expected = Frame();
        // Must hold before the loop, which uses one index for both vectors.
        ASSERT_EQ(changed.size(), expected.size());
        for (size_t i = 0; i < changed.size(); ++i)
        {
            // Compared without tolerance: both labels should go through the same arithmetic, so
            // even a small difference means something stale was kept.
            EXPECT_EQ(changed[i].pos, expected[i].pos) << i;
            EXPECT_EQ(std::tie(changed[i].r, changed[i].g, changed[i].b, changed[i].a),
                      std::tie(expected[i].r, expected[i].g, expected[i].b, expected[i].a))
                << i;
        }
        Destroy(fresh->gameObject());
        world.RunFrames(1);
    }
}

TEST_F(UiDrawing, GaugesDrawOnlyTheirFill)
{
    Image* gauge = Widget("Gauge", nullptr, {0, 0}, {200, 20}).AddComponent<Image>();
    gauge->SetType(ImageType::Filled);
    gauge->SetFillAmount(0.25f);
    auto vs = Frame();
    // An empty frame would leave maxX at 0, so this reports the real cause first.
    ASSERT_FALSE(vs.empty());
    float maxX = 0;
    for (const Vertex& v : vs)
        maxX = std::max(maxX, v.pos.x);
    // The gauge is 200 px wide around 400, so it starts at 300, and a quarter of it is 50.
    EXPECT_FLOAT_EQ(maxX, 300 + 50);
    gauge->SetFillAmount(0);
    // A fill of zero must give no vertices at all, not triangles without area.
    EXPECT_TRUE(Frame().empty());
    gauge->SetFillAmount(0.6f);
    gauge->SetFillMethod(FillMethod::Radial360);
    EXPECT_FALSE(Frame().empty());
}

// Images write each corner once and index it from every triangle that has it: the triangles
// drawn must still cover exactly the image's geometry, for plain rectangles and every fill.
TEST_F(UiDrawing, SharedCornersDrawTheImagesOwnTriangles)
{
    struct Case
    {
        const char* what;
        ImageType type;
        FillMethod method;
        float amount;
        // The exact number expected, or 0 where it depends on the fill's shape and the test asks
        // only for fewer vertices than triangle corners.
        size_t vertices;
    };
    // A rectangle is two triangles, or 6 corners through the index buffer, but needs just 4
    // vertices when the two on the diagonal are shared.
    const std::vector<Case> cases = {
        {"plain", ImageType::Simple, FillMethod::Horizontal, 1, 4},
        {"horizontal fill", ImageType::Filled, FillMethod::Horizontal, 0.25f, 4},
        {"vertical fill", ImageType::Filled, FillMethod::Vertical, 0.7f, 4},
        {"radial fill", ImageType::Filled, FillMethod::Radial360, 0.6f, 0}, // centre and edge points
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& go = Widget("Gauge", nullptr, {0, 0}, {120, 80});
        Image* image = go.AddComponent<Image>();
        image->SetType(c.type);
        image->SetFillMethod(c.method);
        image->SetFillAmount(c.amount);
        ImDrawData* data = ui.BuildFrame(1.0f / 60);
        // The single list is needed for the indices below, which are read against that list's own
        // vertex buffer.
        ASSERT_TRUE(data && data->CmdListsCount == 1);
        const ImDrawList& list = *data->CmdLists[0];
        std::vector<glm::vec2> drawn;
        // Following the indices undoes the sharing and gives back three points per triangle, the
        // form Geometry() returns.
        for (const ImDrawIdx index : list.IdxBuffer)
        {
            // Checked before the index is used, so a bad one ends the test instead of reading past
            // the buffer.
            ASSERT_LT(index, list.VtxBuffer.Size);
            drawn.emplace_back(list.VtxBuffer[index].pos.x, list.VtxBuffer[index].pos.y);
        }
        const std::vector<glm::vec2> geometry = image->Geometry();
        ASSERT_EQ(drawn.size(), geometry.size()); // every triangle, in its order
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_NEAR(drawn[i].x - 400, geometry[i].x, 1e-3) << i; // the screen centre is 400, 300
            // Geometry has y up from the widget's centre while the draw data has y down from the
            // top of the screen, so a corner 40 above the centre is drawn at 260.
            EXPECT_NEAR(300 - drawn[i].y, geometry[i].y, 1e-3) << i;
        }
        if (c.vertices)
            EXPECT_EQ(static_cast<size_t>(list.VtxBuffer.Size), c.vertices);
        else
            EXPECT_LT(static_cast<size_t>(list.VtxBuffer.Size), geometry.size());
        Destroy(go);
        world.RunFrames(1);
    }
}

// A shadow draws one copy of the graphic behind it at its distance, an outline four (one per
// diagonal), both in the effect colour; the graphic itself comes last, on top.
TEST_F(UiDrawing, ShadowsAndOutlinesDrawTheirCopiesBehindInTheirColour)
{
    struct Case
    {
        const char* what;
        std::function<Shadow*(GameObject&)> add;
        std::vector<glm::vec2> offsets; // of each copy's first corner, in ImGui pixels (y down)
    };
    // The distance set below is (2, 3) with y up, which is (2, -3) in y-down pixels. The order of
    // the outline's offsets matters too, as copy i is compared with entry i.
    const std::vector<Case> cases = {
        {"shadow", [](GameObject& go) { return go.AddComponent<Shadow>(); }, {{2, -3}}},
        {"outline",
         [](GameObject& go) { return go.AddComponent<Outline>(); },
         {{2, -3}, {2, 3}, {-2, -3}, {-2, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& go = Widget("Icon", nullptr, {0, 0}, {50, 50});
        go.AddComponent<Image>()->SetColor(Color::white);
        // Outline is handled as a Shadow here, so the same two setters serve both cases.
        Shadow* effect = c.add(go);
        effect->SetEffectColor(Color::black);
        effect->SetEffectDistance({2, 3});
        const auto vs = Frame();
        const size_t copies = c.offsets.size();
        // The shadow gives 4 x 2 = 8 vertices and the outline 4 x 5 = 20.
        ASSERT_EQ(vs.size(), 4 * (copies + 1));
        EXPECT_EQ(Count(vs, 0, 0, 0), static_cast<int>(4 * copies));
        // The graphic follows its copies, so its first corner is at index 4 for the shadow and 16
        // for the outline.
        const Vertex& image = vs[4 * copies];
        EXPECT_EQ(image.r, 255); // the image itself is last, on top
        for (size_t i = 0; i < copies; ++i)
        {
            // Entry 4 * i is the first corner of copy i, so the difference from the image's first
            // corner is that copy's offset.
            EXPECT_FLOAT_EQ(vs[4 * i].pos.x - image.pos.x, c.offsets[i].x) << i;
            EXPECT_FLOAT_EQ(vs[4 * i].pos.y - image.pos.y, c.offsets[i].y) << i;
        }
        Destroy(go);
        world.RunFrames(1);
    }
}

TEST_F(UiDrawing, MasksClipDrawingAndThePointer)
{
    GameObject& viewport = Widget("Viewport", nullptr, {0, 0}, {100, 100}); // 350..450 by 250..350
    viewport.AddComponent<RectMask2D>();
    // The row is wider than its mask: 250..550 against 350..450, so both its ends have to be cut.
    GameObject& row = Widget("Row", &viewport, {0, 0}, {300, 40});
    row.AddComponent<Image>();
    ImDrawData* data = ui.BuildFrame(1.0f / 60);
    ASSERT_EQ(data->CmdListsCount, 1);
    bool clippedToMask = false;
    // ImGui keeps a clip rectangle as left, top, right, bottom in x, y, z, w. Commands without
    // elements draw nothing, so they do not count as proof.
    for (const ImDrawCmd& cmd : data->CmdLists[0]->CmdBuffer)
        clippedToMask =
            clippedToMask || (cmd.ElemCount > 0 && cmd.ClipRect.x == 350 && cmd.ClipRect.z == 450 &&
                              cmd.ClipRect.y == 250 && cmd.ClipRect.w == 350);
    EXPECT_TRUE(clippedToMask);
    EXPECT_EQ(events.Raycast({400, 300}), &row);
    // The point lies inside the row's 250..550, so it is the mask that keeps the pointer out.
    EXPECT_EQ(events.Raycast({500, 300}), nullptr); // on the row, outside the mask
}

TEST_F(UiDrawing, CameraPlaneCanvasesDrawInTheSceneLayerBeforeOverlays)
{
    Widget("Hud").AddComponent<Image>()->SetColor(Color::blue);
    GameObject& endScreen = world.CreateGameObject("EndScreen");
    endScreen.AddComponent<Canvas>()->SetRenderMode(RenderMode::ScreenSpaceCamera);
    GameObject& panel = Widget("Panel", &endScreen);
    panel.AddComponent<Image>()->SetColor(Color::red);
    // Puts the overlay below the other canvas by number, so a plain sort by order would draw the
    // two the wrong way round.
    canvas->SetSortingOrder(-5); // overlays stay in front whatever their order
    ImDrawData* data = ui.BuildFrame(1.0f / 60);
    ASSERT_EQ(data->CmdListsCount, 2);
    // The camera canvas goes to ImGui's background list and the overlay to its foreground list, so
    // the red panel is drawn first.
    EXPECT_EQ(data->CmdLists[0], ImGui::GetBackgroundDrawList());
    EXPECT_EQ(data->CmdLists[0]->VtxBuffer[0].col, IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(data->CmdLists[1], ImGui::GetForegroundDrawList());
    EXPECT_EQ(data->CmdLists[1]->VtxBuffer[0].col, IM_COL32(0, 0, 255, 255));
    EXPECT_EQ(events.Raycast({400, 300}), events.RaycastAll({400, 300}).front());
    // The pointer agrees with the drawing: both widgets cover this point, and the overlay's wins.
    EXPECT_EQ(events.Raycast({400, 300})->name(), "Hud");
}

TEST_F(UiDrawing, HiddenThingsDrawNothing)
{
    GameObject& a = Widget("A");
    a.AddComponent<Image>();
    GameObject& b = Widget("B", &a);
    Image* bi = b.AddComponent<Image>();
    EXPECT_EQ(Frame().size(), 8u);
    bi->SetEnabled(false);
    // Disabling the child's image removes its 4 vertices and leaves the parent's.
    EXPECT_EQ(Frame().size(), 4u);
    a.SetActive(false);
    EXPECT_TRUE(Frame().empty());
    // The parent comes back before the canvas is disabled, so the empty frame below is due to the
    // canvas alone.
    a.SetActive(true);
    canvas->SetEnabled(false);
    EXPECT_TRUE(Frame().empty());
}

// The UI system keeps a list of enabled canvases instead of searching the world each frame: it must
// follow every way a canvas comes and goes, and draw equal sorting orders in hierarchy order.
TEST_F(UiDrawing, CanvasesFollowTheirObjectsAndDrawInHierarchyOrder)
{
    // Switches off the fixture's own canvas, so the two made below are the ones counted.
    canvas->SetEnabled(false);
    GameObject& screens = world.CreateGameObject("Screens");
    auto screen = [&](const char* name, Color color)
    {
        GameObject& go = world.CreateGameObject(name, &screens.transform());
        go.AddComponent<Canvas>();
        GameObject& fill = world.CreateGameObject("Fill", &go.transform());
        fill.AddComponent<RectTransform>()->m_SizeDelta = {10, 10};
        fill.AddComponent<Image>()->SetColor(color);
        return &go;
    };
    GameObject* red = screen("Red", Color::red);
    ui.Layout(); // the list is known from here on
    // Made after the layout above, so it has to join a list that already exists.
    GameObject* blue = screen("Blue", Color::blue);
    // Sums up a frame as one letter per run of colour in drawing order: any red gives 'r',
    // otherwise 'b'. Four red vertices followed by four blue ones give "rb".
    auto colours = [&]
    {
        std::string out;
        for (const Vertex& v : Frame())
            if (out.empty() || out.back() != (v.r ? 'r' : 'b'))
                out += v.r ? 'r' : 'b';
        return out;
    };
    EXPECT_EQ(colours(), "rb");
    blue->transform().SetAsFirstSibling();
    // Both canvases have the same sorting order, so moving Blue ahead of Red among its siblings is
    // enough to draw it first.
    EXPECT_EQ(colours(), "br");
    red->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(colours(), "b");
    red->GetComponent<Canvas>()->SetEnabled(true);
    blue->SetActive(false);
    EXPECT_EQ(colours(), "r");
    blue->SetActive(true);
    blue->transform().SetParent(&red->transform()); // nested: drawn as part of Red, after its fill
    EXPECT_EQ(colours(), "rb");
    // A nested canvas is not counted by itself, although its content is still drawn.
    EXPECT_EQ(ui.stats().canvases, 1);
    // Blue is moved out first, or it would be destroyed along with Red.
    blue->transform().SetParent(&screens.transform());
    Destroy(*red);
    world.RunFrames(1);
    EXPECT_EQ(colours(), "b");
    // This time the component alone is destroyed; its object and the fill below stay, and a fill
    // with no canvas above it is not drawn.
    Destroy(*blue->GetComponent<Canvas>());
    world.RunFrames(1);
    EXPECT_EQ(colours(), "");
}

TEST(UiCanvasList, CanvasesEnabledBeforeTheUiSystemExistsAreDrawn)
{
    World world;
    World::Scope scope(world);
    GameObject& go = world.CreateGameObject("Canvas");
    go.AddComponent<Canvas>();
    GameObject& fill = world.CreateGameObject("Fill", &go.transform());
    fill.AddComponent<Image>();
    // Created after the canvas was enabled, so the system has to find what is already in the world
    // and cannot rely on being told of it.
    UISystem& ui = UISystem::Of(world);
    ui.SetScreenSize({800, 600});
    ASSERT_NE(ui.BuildFrame(1.0f / 60), nullptr);
    EXPECT_EQ(ui.stats().canvases, 1);
    // The image is counted as well, so the canvas was found together with its content.
    EXPECT_EQ(ui.stats().graphics, 1);
}
} // namespace
} // namespace UiTest
