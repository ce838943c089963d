#pragma once
// Layout containers: they place (and optionally size) their active children each
// layout pass, from the children's sizes or their LayoutElement preferences.
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <vector>

namespace Engine::UI
{
struct RectOffset
{
    int m_Left = 0;
    int m_Right = 0;
    int m_Top = 0;
    int m_Bottom = 0;

    int horizontal() const { return m_Left + m_Right; }
    int vertical() const { return m_Top + m_Bottom; }
    static void Reflect(Fields<RectOffset>& f)
    {
        f.Field("m_Left", &RectOffset::m_Left)
            .Field("m_Right", &RectOffset::m_Right)
            .Field("m_Top", &RectOffset::m_Top)
            .Field("m_Bottom", &RectOffset::m_Bottom);
    }
};

// Per-child sizes for a layout group; values below 0 are unset.
class LayoutElement final : public Behaviour
{
public:
    static void Reflect(Fields<LayoutElement>& f)
    {
        f.Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout)
            .Field("m_MinWidth", &LayoutElement::m_MinWidth)
            .Field("m_MinHeight", &LayoutElement::m_MinHeight)
            .Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth)
            .Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight)
            .Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth)
            .Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight);
    }
    bool m_IgnoreLayout = false;
    float m_MinWidth = -1, m_MinHeight = -1;
    float m_PreferredWidth = -1, m_PreferredHeight = -1;
    float m_FlexibleWidth = -1, m_FlexibleHeight = -1;
};

// Min, preferred and flexible sizes of a rectangle along an axis.
namespace LayoutUtility
{
float GetMinSize(RectTransform& rect, int axis);
float GetPreferredSize(RectTransform& rect, int axis);
float GetFlexibleSize(RectTransform& rect, int axis);
// The active children a group lays out, in sibling order.
std::vector<RectTransform*> LayoutChildren(RectTransform& rect);
} // namespace LayoutUtility

class LayoutGroup : public Behaviour
{
public:
    // Places the children of `self` (its rect is already computed).
    virtual void SetLayout(RectTransform& self) = 0;
    // The sizes this group needs along an axis, from its children.
    virtual float MinSize(RectTransform& self, int axis) = 0;
    virtual float PreferredSize(RectTransform& self, int axis) = 0;
    virtual float FlexibleSize(RectTransform&, int) { return 0; }

    static void Reflect(Fields<LayoutGroup>& f)
    {
        f.Field("m_Padding", &LayoutGroup::m_Padding)
            .Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment);
    }
    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

protected:
    // Places a child along one axis at `pos` from the start edge (left / top), with `size` when given.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, bool setSize);
    float AlignmentOnAxis(int axis) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
public:
    void SetLayout(RectTransform& self) override;
    float MinSize(RectTransform& self, int axis) override;
    float PreferredSize(RectTransform& self, int axis) override;

    static void Reflect(Fields<HorizontalOrVerticalLayoutGroup>& f)
    {
        f.Base<LayoutGroup>()
            .Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing)
            .Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth)
            .Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight)
            .Field("m_ChildControlWidth", &HorizontalOrVerticalLayoutGroup::m_ChildControlWidth)
            .Field("m_ChildControlHeight", &HorizontalOrVerticalLayoutGroup::m_ChildControlHeight)
            .Field("m_ReverseArrangement", &HorizontalOrVerticalLayoutGroup::m_ReverseArrangement);
    }
    float m_Spacing = 0;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
    bool m_ChildControlWidth = false;
    bool m_ChildControlHeight = false;
    bool m_ReverseArrangement = false;

protected:
    virtual bool isVertical() const = 0;

private:
    void Sizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
    float Total(RectTransform& self, int axis, bool preferred);
    void LayoutAxis(RectTransform& self, int axis);
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
{
public:
    static void Reflect(Fields<VerticalLayoutGroup>& f) { f.Base<HorizontalOrVerticalLayoutGroup>(); }

protected:
    bool isVertical() const override { return true; }
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
{
public:
    static void Reflect(Fields<HorizontalLayoutGroup>& f) { f.Base<HorizontalOrVerticalLayoutGroup>(); }

protected:
    bool isVertical() const override { return false; }
};

enum class GridCorner : int
{
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
};
enum class GridConstraint : int
{
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
};

// Cells of a fixed size, filled row by row (or column by column).
class GridLayoutGroup final : public LayoutGroup
{
public:
    void SetLayout(RectTransform& self) override;
    float MinSize(RectTransform& self, int axis) override;
    float PreferredSize(RectTransform& self, int axis) override;
    // Columns and rows for `count` children in the current rectangle.
    void GridSize(RectTransform& self, int count, int& columns, int& rows) const;

    static void Reflect(Fields<GridLayoutGroup>& f)
    {
        f.Base<LayoutGroup>()
            .Field("m_StartCorner", &GridLayoutGroup::m_StartCorner)
            .Field("m_StartAxis", &GridLayoutGroup::m_StartAxis)
            .Field("m_CellSize", &GridLayoutGroup::m_CellSize)
            .Field("m_Spacing", &GridLayoutGroup::m_Spacing)
            .Field("m_Constraint", &GridLayoutGroup::m_Constraint)
            .Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount);
    }
    GridCorner m_StartCorner = GridCorner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    glm::vec2 m_CellSize{100.0f, 100.0f};
    glm::vec2 m_Spacing{0.0f, 0.0f};
    GridConstraint m_Constraint = GridConstraint::Flexible;
    int m_ConstraintCount = 2;
};

enum class FitMode : int
{
    Unconstrained = 0,
    MinSize = 1,
    PreferredSize = 2,
};

// Sizes its own rectangle to its content (a layout group's or a text's needs).
class ContentSizeFitter final : public Behaviour
{
public:
    void Fit(RectTransform& self);

    static void Reflect(Fields<ContentSizeFitter>& f)
    {
        f.Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit)
            .Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit);
    }
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};
} // namespace Engine::UI
