/*
 * Checks where rectangles land on an 800 x 600 canvas through anchors, parent scale, the canvas
 * scaler, the stacking and grid groups and the content size fitter. The tests hang widgets on the
 * fixture's canvas, write the layout fields directly, and run a layout before reading corners or
 * sizes. That layout comes from ui.Layout() or from within ScreenBounds, so a test that only calls
 * ScreenBounds needs no call of its own. Expected numbers are worked out by hand in screen pixels
 * with y upwards, except where rect() gives canvas units.
 */
#include "UiTestSupport.h"

#include "ui/CanvasScaler.h"
#include "ui/LayoutGroup.h"

namespace UiTest
{
namespace
{
class UiLayout : public UiFixture
{
};

TEST_F(UiLayout, AnchorsPivotPositionAndSizePlaceTheRectangle)
{
    // Canvas 800 x 600; screen pixels from the lower-left.
    struct Case
    {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        glm::vec2 lo, hi; // expected screen corners
    };
    // The size is the span between the anchors plus sizeDelta, and the pivot sits at the anchor
    // point plus the position. For "offset" the pivot is at (400 + 10, 300 - 20) = (410, 280), and
    // half of 100 x 50 either side gives (360, 255) to (460, 305). For "stretched with insets" the
    // span is 800 x 600, so the size is 780 x 560 about the centre.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275}, {450, 325}},
        {"offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {360, 255}, {460, 305}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 30}, {5, 5}, {45, 35}},
        {"top-right corner, pivot top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {40, 30},
         {750, 560},
         {790, 590}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20}, {790, 580}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 540}, {800, 600}},
        {"left half, pivot left", {0, 0}, {0.5f, 1}, {0, 0.5f}, {20, 0}, {0, 0}, {20, 0}, {420, 600}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& w = Widget(c.name);
        RectTransform& rt = Rect(w);
        rt.m_AnchorMin = c.anchorMin;
        rt.m_AnchorMax = c.anchorMax;
        rt.m_Pivot = c.pivot;
        rt.m_AnchoredPosition = c.position;
        rt.m_SizeDelta = c.sizeDelta;
        auto [lo, hi] = ScreenBounds(w);
        EXPECT_NEAR(lo.x, c.lo.x, 1e-3f);
        EXPECT_NEAR(lo.y, c.lo.y, 1e-3f);
        EXPECT_NEAR(hi.x, c.hi.x, 1e-3f);
        EXPECT_NEAR(hi.y, c.hi.y, 1e-3f);
    }
}

TEST_F(UiLayout, ChildrenFollowParentsAndScale)
{
    GameObject& panel = Widget("Panel", nullptr, {100, 0}, {200, 200});
    GameObject& child = Widget("Child", &panel, {0, 0}, {20, 20});
    // Only the anchors move; the position stays zero, so the child's centre lies on the panel's
    // corner.
    Rect(child).m_AnchorMin = Rect(child).m_AnchorMax = {1, 1}; // the panel's top-right corner
    panel.transform().SetLocalScale({2, 2, 1});
    auto [lo, hi] = ScreenBounds(child);
    // Panel centre (500, 300), its top-right corner 100 local units = 200 px away.
    EXPECT_NEAR(lo.x, 500 + 200 - 20, 1e-3f);
    // The scale also doubles the child: its 20 units cover 40 px, so it reaches 20 px either side
    // of the corner at (700, 500).
    EXPECT_NEAR(hi.y, 300 + 200 + 20, 1e-3f);
}

TEST_F(UiLayout, MovingTheTransformMovesTheAnchoredPosition)
{
    GameObject& w = Widget("W", nullptr, {0, 0}, {10, 10});
    // Settles the widget at the canvas centre (400, 300) first, so that the next line is a move
    // away from a placed position.
    ui.Layout();
    w.transform().SetPosition({100, 100, 0}); // screen pixels on a screen canvas
    // This layout has to take the move over into the anchored position, not put the widget back:
    // (100 - 400, 100 - 300) = (-300, -200).
    ui.Layout();
    EXPECT_NEAR(Rect(w).anchoredPosition().x, -300, 1e-3f);
    EXPECT_NEAR(Rect(w).anchoredPosition().y, -200, 1e-3f);
    EXPECT_NEAR(w.transform().position().x, 100, 1e-3f);
    // And the anchored position setter moves the Transform at once.
    Rect(w).SetAnchoredPosition({50, 0});
    EXPECT_NEAR(w.transform().position().x, 450, 1e-3f);
}

TEST_F(UiLayout, ScalerFitsTheReferenceResolutionAndSizeChangesAreNoticed)
{
    CanvasScaler* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->m_ReferenceResolution = {1600, 1200};
    // Zero matches the width alone: 800 / 1600 = 0.5, which makes the canvas 1600 units wide.
    scaler->m_MatchWidthOrHeight = 0;
    GameObject& full = Widget("Full");
    Rect(full).m_AnchorMin = {0, 0};
    Rect(full).m_AnchorMax = {1, 1};
    Rect(full).m_SizeDelta = {0, 0};
    int changes = 0;
    // Added before the first layout, so the first sizing counts as a change too.
    Rect(full).rectSizeChanged.Add([&] { ++changes; });
    ui.Layout();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(Rect(full).rect().width, 1600); // canvas units
    EXPECT_EQ(changes, 1);
    ui.Layout();
    EXPECT_EQ(changes, 1); // same size, no notice
    ui.SetScreenSize({1600, 600});
    scaler->m_MatchWidthOrHeight = 1; // match height: 600 / 1200
    ui.Layout();
    // The scale is the same 0.5 as before, so it is the width, 1600 / 0.5 = 3200, that shows the
    // new screen size was taken up.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(Rect(full).rect().width, 3200);
    EXPECT_EQ(changes, 2);
    // The width ratio is 1600 / 1600 = 1 and the height ratio 0.5. A plain average would give
    // 0.75, the log one about 0.707.
    scaler->m_MatchWidthOrHeight = 0.5f; // halfway in log space: sqrt(1 * 0.5)
    EXPECT_NEAR(scaler->ScaleFor({1600, 600}), std::sqrt(0.5f), 1e-5f);
}

TEST_F(UiLayout, SizeNoticeHandlersMayChangeTheHierarchy)
{
    GameObject& list = Widget("List", nullptr, {0, 0}, {200, 100});
    for (int i = 0; i < 3; ++i)
        Widget("Row" + std::to_string(i), &list);
    int notices = 0;
    // The notice is raised from within ui.Layout(), so this handler adds and reorders children
    // while a layout is under way.
    Rect(list).rectSizeChanged.Add(
        [&]
        {
            ++notices;
            Widget("Added" + std::to_string(notices), &list); // rows rebuilt for the new size
            list.transform().GetChild(0).SetAsLastSibling();
        });
    ui.Layout();
    Rect(list).m_SizeDelta = {300, 100};
    ui.Layout();
    EXPECT_EQ(notices, 2);
    // Three rows from the start and one added by each of the two notices.
    EXPECT_EQ(list.transform().childCount(), 5);
    // The added rows leave the list's own size alone, so a further layout raises no notice and the
    // handler does not feed itself.
    ui.Layout();
    EXPECT_EQ(notices, 2);
}

TEST_F(UiLayout, VerticalGroupStacksChildrenWithSpacingAndPadding)
{
    GameObject& list = Widget("List", nullptr, {0, 0}, {200, 300});
    auto* group = list.AddComponent<VerticalLayoutGroup>();
    // The first two values are the sides and the third is the top, as the expected edges below
    // show.
    group->m_Padding = {10, 10, 20, 0};
    group->m_Spacing = 5;
    // Otherwise the room left over in the 300 would go to the children, and the heights 40, 60 and
    // 30 would not hold.
    group->m_ChildForceExpandHeight = false;
    group->m_ChildControlWidth = true; // widths stretch to the inner width
    GameObject& a = Widget("A", &list, {0, 0}, {50, 40});
    GameObject& b = Widget("B", &list, {0, 0}, {50, 60});
    GameObject& hidden = Widget("Hidden", &list, {0, 0}, {50, 500});
    hidden.SetActive(false);
    GameObject& c = Widget("C", &list, {0, 0}, {50, 30});
    // Each call lays out again, so the three results agree only if repeated layouts leave the
    // children where they were.
    auto [alo, ahi] = ScreenBounds(a);
    auto [blo, bhi] = ScreenBounds(b);
    auto [clo, chi] = ScreenBounds(c);
    // List spans x 300..500, y 150..450; inner width 180 from x 310; rows from y 450 - 20 down.
    EXPECT_NEAR(alo.x, 310, 1e-3f);
    EXPECT_NEAR(ahi.x, 490, 1e-3f);
    // From the top down: A takes 430 to 390, a gap of 5, B 385 to 325, a gap of 5, C 320 to 290.
    EXPECT_NEAR(ahi.y, 430, 1e-3f);
    EXPECT_NEAR(alo.y, 390, 1e-3f);
    EXPECT_NEAR(bhi.y, 385, 1e-3f);
    EXPECT_NEAR(blo.y, 325, 1e-3f);
    EXPECT_NEAR(chi.y, 320, 1e-3f); // the inactive child takes no room
    EXPECT_NEAR(clo.y, 290, 1e-3f);
}

TEST_F(UiLayout, HorizontalGroupShareAndAlignment)
{
    GameObject& row = Widget("Row", nullptr, {0, 0}, {300, 100});
    auto* group = row.AddComponent<HorizontalLayoutGroup>();
    group->m_ChildControlWidth = true;
    group->m_ChildForceExpandWidth = true;
    group->m_ChildForceExpandHeight = false;
    // The widths fill the whole row, so the alignment shows only in the heights.
    group->m_ChildAlignment = TextAnchor::MiddleCenter;
    GameObject& a = Widget("A", &row, {0, 0}, {0, 20});
    GameObject& b = Widget("B", &row, {0, 0}, {0, 40});
    auto* preferB = b.AddComponent<LayoutElement>();
    preferB->m_PreferredWidth = 100;
    auto [alo, ahi] = ScreenBounds(a);
    auto [blo, bhi] = ScreenBounds(b);
    // 300 wide: B prefers 100, A 0; the 200 left is shared equally: A 100, B 200.
    EXPECT_NEAR(alo.x, 250, 1e-3f);
    EXPECT_NEAR(ahi.x, 350, 1e-3f);
    EXPECT_NEAR(blo.x, 350, 1e-3f);
    EXPECT_NEAR(bhi.x, 550, 1e-3f);
    // Heights are the children's own, centred in the row (y 250..350).
    EXPECT_NEAR(alo.y, 290, 1e-3f);
    EXPECT_NEAR(bhi.y, 320, 1e-3f);
}

TEST_F(UiLayout, GridFillsRowsOfFixedCells)
{
    GameObject& grid = Widget("Grid", nullptr, {0, 0}, {320, 200});
    auto* group = grid.AddComponent<GridLayoutGroup>();
    group->m_CellSize = {100, 50};
    group->m_Spacing = {10, 5};
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(&Widget("Cell" + std::to_string(i), &grid));
    ui.Layout();
    // Three cells of 100 with 10 between fit exactly in 320.
    int columns = 0, rows = 0;
    group->GridSize(Rect(grid), 5, columns, rows);
    EXPECT_EQ(columns, 3);
    // Index 3 with three columns is row 1, column 0; a row step is 50 + 5 = 55.
    auto [lo3, hi3] = ScreenBounds(*cells[3]); // second row, first column
    // Grid spans x 240..560, y 200..400.
    EXPECT_NEAR(lo3.x, 240, 1e-3f);
    EXPECT_NEAR(hi3.y, 400 - 55, 1e-3f);
    auto [lo2, hi2] = ScreenBounds(*cells[2]);
    // Column 2 starts after two steps of 100 + 10.
    EXPECT_NEAR(lo2.x, 240 + 220, 1e-3f);
    EXPECT_NEAR(hi2.x - lo2.x, 100, 1e-3f);

    // A fixed count overrides what the width would hold: with two columns, index 4 falls in row 2,
    // two steps of 55 below the top.
    group->m_Constraint = GridConstraint::FixedColumnCount;
    group->m_ConstraintCount = 2;
    auto [lo4, hi4] = ScreenBounds(*cells[4]); // third row
    EXPECT_NEAR(hi4.y, 400 - 110, 1e-3f);
    // Axis 1 is the height. Five cells in two columns need three rows, the last one half full,
    // with two gaps between them.
    EXPECT_NEAR(group->PreferredSize(Rect(grid), 1), 3 * 50 + 2 * 5, 1e-3f);
}

TEST_F(UiLayout, ContentSizeFitterGrowsWithALayoutGroupsContent)
{
    GameObject& list = Widget("List", nullptr, {0, 0}, {200, 10});
    auto* group = list.AddComponent<VerticalLayoutGroup>();
    group->m_ChildForceExpandHeight = false;
    group->m_Spacing = 10;
    auto* fitter = list.AddComponent<ContentSizeFitter>();
    fitter->m_VerticalFit = FitMode::PreferredSize;
    Widget("A", &list, {0, 0}, {50, 40});
    Widget("B", &list, {0, 0}, {50, 40});
    ui.Layout();
    // The starting height of 10 gives way to 40 + 10 + 40, reached in a single layout.
    EXPECT_NEAR(Rect(list).rect().height, 90, 1e-3f);
}
} // namespace
} // namespace UiTest
