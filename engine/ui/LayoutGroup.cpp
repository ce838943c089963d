/*
 * Works out how large layout objects want to be and places their children in a row, a column or a
 * grid. Size queries go through LayoutUtility, which asks a LayoutElement first and then a group;
 * a row or column asks its children in turn, so sizes are gathered from the leaves up. SetLayout
 * goes the other way: it reads the group's current rect and writes the children's anchors,
 * positions and sizes, so that rect has to be settled first. Axis 0 is x and axis 1 is y, and
 * layout positions on y are counted down from the top.
 */
#include "ui/LayoutGroup.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/ComponentKinds.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::LayoutElement, "LayoutElement");
ENGINE_REGISTER_COMPONENT(Engine::UI::VerticalLayoutGroup, "VerticalLayoutGroup");
ENGINE_REGISTER_COMPONENT(Engine::UI::HorizontalLayoutGroup, "HorizontalLayoutGroup");
ENGINE_REGISTER_COMPONENT(Engine::UI::GridLayoutGroup, "GridLayoutGroup");
ENGINE_REGISTER_COMPONENT(Engine::UI::ContentSizeFitter, "ContentSizeFitter");

namespace
{
LayoutElement* ElementOf(RectTransform& rect)
{
    LayoutElement* e = FirstOfKind<LayoutElement>(rect.gameObject(), KindLayoutElement);
    // A disabled component counts as absent, so the size queries move on to the next source.
    return e && e->enabled() ? e : nullptr;
}
LayoutGroup* GroupOf(RectTransform& rect)
{
    LayoutGroup* g = FirstOfKind<LayoutGroup>(rect.gameObject(), KindLayoutGroup);
    return g && g->enabled() ? g : nullptr;
}
} // namespace

namespace LayoutUtility
{
float GetMinSize(RectTransform& rect, int axis)
{
    // A negative value means the element does not set this size and the group is asked instead;
    // zero is a real setting.
    if (LayoutElement* e = ElementOf(rect))
        if (float v = axis == 0 ? e->m_MinWidth : e->m_MinHeight; v >= 0)
            return v;
    if (LayoutGroup* g = GroupOf(rect))
        return g->MinSize(rect, axis);
    return 0;
}

float GetPreferredSize(RectTransform& rect, int axis)
{
    // The minimum is the floor for each source below, so the preferred size is never smaller than
    // it. The row and column code relies on this when it blends between the two.
    const float min = GetMinSize(rect, axis);
    if (LayoutElement* e = ElementOf(rect))
        if (float v = axis == 0 ? e->m_PreferredWidth : e->m_PreferredHeight; v >= 0)
            return std::max(min, v);
    if (LayoutGroup* g = GroupOf(rect))
        return std::max(min, g->PreferredSize(rect, axis));
    // Text is measured only when neither an element nor a group has given the answer.
    if (Text* t = FirstOfKind<Text>(rect.gameObject(), KindText); t && t->enabled())
        return std::max(min, t->PreferredSize()[axis]);
    return min;
}

float GetFlexibleSize(RectTransform& rect, int axis)
{
    if (LayoutElement* e = ElementOf(rect))
        if (float v = axis == 0 ? e->m_FlexibleWidth : e->m_FlexibleHeight; v >= 0)
            return v;
    if (LayoutGroup* g = GroupOf(rect))
        return g->FlexibleSize(rect, axis);
    return 0;
}

std::vector<RectTransform*> LayoutChildren(RectTransform& rect)
{
    std::vector<RectTransform*> children;
    for (Transform* t : rect.transform().children())
    {
        // Only the child's own active flag is tested, not whether its parents are active.
        if (!t->gameObject().activeSelf())
            continue;
        RectTransform* child = FirstOfKind<RectTransform>(t->gameObject(), KindRectTransform);
        if (!child)
            continue;
        if (LayoutElement* e = ElementOf(*child); e && e->m_IgnoreLayout)
            continue;
        children.push_back(child);
    }
    return children;
}
} // namespace LayoutUtility

float LayoutGroup::AlignmentOnAxis(int axis) const
{
    // The alignment values run row by row through a 3 by 3 grid. Value 5 gives 1 on x (right) and
    // 0.5 on y (middle), the share of the spare space that goes before the content.
    const int a = static_cast<int>(m_ChildAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, bool setSize)
{
    // Anchored to the left (x) or top (y) edge, `pos` in from it.
    glm::vec2 amin = child.anchorMin(), amax = child.anchorMax();
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(amin, amax);
    glm::vec2 sizeDelta = child.sizeDelta();
    // When the size is not to be set, the `size` argument is ignored and the child's present
    // sizeDelta is used for the placement.
    if (setSize)
        sizeDelta[axis] = size;
    child.SetSizeDelta(sizeDelta);
    const float s = sizeDelta[axis];
    glm::vec2 anchored = child.anchoredPosition();
    // The anchored position refers to the pivot, and y points up while `pos` counts down. For pos
    // 10 and pivot 0.5, a width of 100 gives x = 60 and a height of 40 gives y = -30.
    anchored[axis] = axis == 0 ? pos + s * child.pivot()[axis] : -pos - s * (1 - child.pivot()[axis]);
    child.SetAnchoredPosition(anchored);
}

void HorizontalOrVerticalLayoutGroup::Sizes(RectTransform& child, int axis, float& min, float& preferred,
                                            float& flexible) const
{
    const bool control = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool expand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    if (!control)
    {
        // A child whose size the group does not control reports its current size as both minimum
        // and preferred, so the layout neither squeezes nor grows its share, unless expansion is
        // forced.
        min = preferred = child.sizeDelta()[axis];
        flexible = 0;
    }
    else
    {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Forced expansion gives a weight of at least 1, and larger weights stay. For an uncontrolled
    // child this widens the slot it sits in, not the child.
    if (expand)
        flexible = std::max(flexible, 1.0f);
}

float HorizontalOrVerticalLayoutGroup::Total(RectTransform& self, int axis, bool preferredWanted)
{
    const float padding = static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
    // True on the axis across the stacking direction: x for a vertical group, y for a horizontal
    // one. There the largest child decides the size; along the stack the sizes add up.
    const bool alongOther = isVertical() ^ (axis == 1);
    float totalMin = padding, totalPreferred = padding;
    const std::vector<RectTransform*> children = LayoutUtility::LayoutChildren(self);
    for (RectTransform* child : children)
    {
        float min, preferred, flexible;
        Sizes(*child, axis, min, preferred, flexible);
        if (alongOther)
        {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
        }
    }
    // The loop added a gap after each child, one more than there are between them. An empty group
    // added none, and subtracting would make it smaller than its padding.
    if (!alongOther && !children.empty())
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    return preferredWanted ? std::max(totalMin, totalPreferred) : totalMin;
}

float HorizontalOrVerticalLayoutGroup::MinSize(RectTransform& self, int axis)
{
    return Total(self, axis, false);
}
float HorizontalOrVerticalLayoutGroup::PreferredSize(RectTransform& self, int axis)
{
    return Total(self, axis, true);
}

void HorizontalOrVerticalLayoutGroup::LayoutAxis(RectTransform& self, int axis)
{
    const float size = self.rect().size()[axis];
    const bool control = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool alongOther = isVertical() ^ (axis == 1);
    const float padding = static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
    const float startPad = static_cast<float>(axis == 0 ? m_Padding.m_Left : m_Padding.m_Top);
    const float alignment = AlignmentOnAxis(axis);
    std::vector<RectTransform*> children = LayoutUtility::LayoutChildren(self);
    if (m_ReverseArrangement)
        std::reverse(children.begin(), children.end());
    // Padding plus the aligned share of the spare space. With size 200, padding 10 on both sides,
    // 80 required and alignment 0.5, the start is 10 + 100 * 0.5 = 60.
    auto startOffset = [&](float requiredWithoutPadding)
    { return startPad + (size - (requiredWithoutPadding + padding)) * alignment; };

    if (alongOther)
    {
        const float inner = size - padding;
        for (RectTransform* child : children)
        {
            float min, preferred, flexible;
            Sizes(*child, axis, min, preferred, flexible);
            // A child without flexible weight stops at its preferred size, a flexible one fills
            // the inner space, and the minimum wins even if it overflows. With size 200, inner
            // 180, minimum 50 and preferred 80 the result is 80, or 180 if flexible. The inner max
            // keeps the upper bound from falling below the lower, which std::clamp requires.
            const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = startOffset(required);
            if (control)
                SetChildAlongAxis(*child, axis, start, required, true);
            else
                SetChildAlongAxis(*child, axis, start + (required - child->sizeDelta()[axis]) * alignment, 0,
                                  false);
        }
        return;
    }

    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    for (RectTransform* child : children)
    {
        float min, preferred, flexible;
        Sizes(*child, axis, min, preferred, flexible);
        totalMin += min + m_Spacing;
        totalPreferred += preferred + m_Spacing;
        totalFlexible += flexible;
    }
    if (!children.empty())
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);

    float pos = startPad;
    float flexibleMultiplier = 0;
    const float surplus = size - totalPreferred;
    if (surplus > 0)
    {
        // Space beyond the preferred total either moves the whole block by the alignment, when no
        // child is flexible, or is shared by weight: a surplus of 60 over weights 1 and 2 gives 20
        // and 40.
        if (totalFlexible == 0)
            pos = startOffset(totalPreferred - padding);
        else
            flexibleMultiplier = surplus / totalFlexible;
    }
    float minMaxLerp = 0;
    // Below the preferred total all children shrink towards their minimum by the same fraction.
    // With size 150 between totals of 100 and 200 it is 0.5, so a child with minimum 20 and
    // preferred 60 gets 40. Equal totals would divide by zero; minimum and preferred then agree,
    // so 0 is right.
    if (totalMin != totalPreferred)
        minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    for (RectTransform* child : children)
    {
        float min, preferred, flexible;
        Sizes(*child, axis, min, preferred, flexible);
        const float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control)
            SetChildAlongAxis(*child, axis, pos, childSize, true);
        else
            SetChildAlongAxis(*child, axis, pos + (childSize - child->sizeDelta()[axis]) * alignment, 0,
                              false);
        // Advances by the slot, not by the child's own size, so uncontrolled children do not shift
        // the slots after them.
        pos += childSize + m_Spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::SetLayout(RectTransform& self)
{
    // Widths are written before heights are asked for, so the second pass sees children with their
    // new widths.
    LayoutAxis(self, 0);
    LayoutAxis(self, 1);
}

void GridLayoutGroup::GridSize(RectTransform& self, int count, int& columns, int& rows) const
{
    const glm::vec2 size = self.rect().size();
    columns = rows = 1;
    auto fitting = [](float space, float cell, float spacing)
    {
        // A step of zero or less cannot be divided by, and the count is taken as unlimited;
        // SetLayout later clamps it to the number of children.
        if (cell + spacing <= 0)
            return INT_MAX;
        // n cells have only n - 1 gaps, so one spacing is added to the space: 320 with cells of
        // 100 and gaps of 10 gives 330 / 110 = 3. The small addition keeps float error from losing
        // a cell that just fits, and at least one cell is returned however narrow the space.
        return std::max(1, static_cast<int>(std::floor((space + spacing + 0.001f) / (cell + spacing))));
    };
    if (m_Constraint == GridConstraint::FixedColumnCount)
    {
        columns = std::max(1, m_ConstraintCount);
        // Rounds up to hold a partly filled last row: 7 children in 3 columns need 3 rows. The
        // small subtraction keeps float error from adding an empty one.
        rows = std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(columns) - 0.001f)));
    }
    else if (m_Constraint == GridConstraint::FixedRowCount)
    {
        rows = std::max(1, m_ConstraintCount);
        columns = std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(rows) - 0.001f)));
    }
    else
    {
        columns = fitting(size.x - m_Padding.horizontal(), m_CellSize.x, m_Spacing.x);
        rows = fitting(size.y - m_Padding.vertical(), m_CellSize.y, m_Spacing.y);
    }
}

void GridLayoutGroup::SetLayout(RectTransform& self)
{
    const std::vector<RectTransform*> children = LayoutUtility::LayoutChildren(self);
    const int count = static_cast<int>(children.size());
    if (count == 0)
        return;
    int columns, rows;
    GridSize(self, count, columns, rows);
    // The remainder by 2 selects the right side and the quotient the bottom, since y is counted
    // from the top here.
    const int cornerX = static_cast<int>(m_StartCorner) % 2;
    const int cornerY = static_cast<int>(m_StartCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (m_StartAxis == Axis::Horizontal)
    {
        perMainAxis = columns;
        // Counts only the cells in use, so the alignment applies to the occupied block and not to
        // the room available. Two children with room for five columns give a block 2 wide and 1
        // high.
        actualX = std::clamp(columns, 1, count);
        actualY = std::clamp(rows, 1, static_cast<int>(std::ceil(count / static_cast<float>(perMainAxis))));
    }
    else
    {
        perMainAxis = rows;
        actualY = std::clamp(rows, 1, count);
        actualX =
            std::clamp(columns, 1, static_cast<int>(std::ceil(count / static_cast<float>(perMainAxis))));
    }
    const glm::vec2 required(actualX * m_CellSize.x + (actualX - 1) * m_Spacing.x,
                             actualY * m_CellSize.y + (actualY - 1) * m_Spacing.y);
    const glm::vec2 size = self.rect().size();
    const glm::vec2 start(
        m_Padding.m_Left + (size.x - required.x - m_Padding.horizontal()) * AlignmentOnAxis(0),
        m_Padding.m_Top + (size.y - required.y - m_Padding.vertical()) * AlignmentOnAxis(1));
    for (int i = 0; i < count; ++i)
    {
        // The start axis fills up before the other advances: with 3 per row, child 4 lands in
        // column 1 of row 1.
        int x = m_StartAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = m_StartAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        // Mirrors the index within the occupied block; in a block 3 wide, column 0 becomes 2.
        if (cornerX == 1)
            x = actualX - 1 - x;
        if (cornerY == 1)
            y = actualY - 1 - y;
        SetChildAlongAxis(*children[i], 0, start.x + (m_CellSize.x + m_Spacing.x) * x, m_CellSize.x, true);
        SetChildAlongAxis(*children[i], 1, start.y + (m_CellSize.y + m_Spacing.y) * y, m_CellSize.y, true);
    }
}

float GridLayoutGroup::MinSize(RectTransform& self, int axis)
{
    // Cells have a fixed size, so a grid cannot shrink below its preferred size.
    return PreferredSize(self, axis);
}

float GridLayoutGroup::PreferredSize(RectTransform& self, int axis)
{
    const int count = static_cast<int>(LayoutUtility::LayoutChildren(self).size());
    int columns, rows;
    if (axis == 0)
    {
        // The width is found without reading the rect. A flexible grid aims at a square: 10
        // children give 4 columns.
        columns = m_Constraint == GridConstraint::FixedColumnCount ? m_ConstraintCount
                  : m_Constraint == GridConstraint::FixedRowCount
                      ? static_cast<int>(
                            std::ceil(count / static_cast<float>(std::max(1, m_ConstraintCount)) - 0.001f))
                      : static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        columns = std::max(1, columns);
        return m_Padding.horizontal() + columns * (m_CellSize.x + m_Spacing.x) - m_Spacing.x;
    }
    // The height, in contrast, depends on the rect's current width when the grid is flexible, so
    // the width has to be set beforehand.
    GridSize(self, count, columns, rows);
    // GridSize derived these rows from the current height; they are replaced by the rows the
    // children need, or the preferred height would depend on itself.
    if (m_Constraint == GridConstraint::Flexible)
        rows = std::max(
            1, static_cast<int>(std::ceil(count / static_cast<float>(std::max(1, columns)) - 0.001f)));
    return m_Padding.vertical() + rows * (m_CellSize.y + m_Spacing.y) - m_Spacing.y;
}

void ContentSizeFitter::Fit(RectTransform& self)
{
    // The width is fitted before the height, because a flexible grid's preferred height is
    // computed from the rect's width. An unconstrained axis keeps its size.
    for (int axis = 0; axis < 2; ++axis)
    {
        const FitMode mode = axis == 0 ? m_HorizontalFit : m_VerticalFit;
        if (mode == FitMode::Unconstrained)
            continue;
        const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(self, axis)
                                                    : LayoutUtility::GetPreferredSize(self, axis);
        self.SetSizeWithCurrentAnchors(static_cast<Axis>(axis), size);
    }
}
} // namespace Engine::UI
