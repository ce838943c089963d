/*
 * Keeps the value, the fill and handle anchors, and the change event in agreement. Pointer input
 * becomes a 0..1 fraction, then a value, and goes through Set, as the public setters do. Set
 * clamps, stores, updates the visuals and only then notifies, so listeners see a finished state.
 */
#include "ui/Slider.h"

#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Slider, "Slider");
ENGINE_REGISTER_UI_METHOD(Engine::UI::Slider, SetValue);

void Slider::Awake()
{
    Selectable::Awake();
    // Assigned directly, so correcting the initial value raises no event.
    m_Value = Clamped(m_Value);
    UpdateVisuals();
}

float Slider::Clamped(float v) const
{
    // std::clamp needs its low bound first, so the limits are ordered here; a slider with min 10
    // and max 0 still works.
    v = std::clamp(v, std::min(m_MinValue, m_MaxValue), std::max(m_MinValue, m_MaxValue));
    if (m_WholeNumbers)
        v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify)
{
    const float clamped = Clamped(v);
    if (clamped == m_Value)
    {
        // The range may have changed under an equal value: raising max from 1 to 2 with value 1
        // moves the handle from the end to the middle.
        UpdateVisuals();
        return;
    }
    m_Value = clamped;
    UpdateVisuals();
    if (notify)
        onValueChanged.Invoke(m_Value);
}

void Slider::SetValue(float v)
{
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v)
{
    Set(v, false);
}

float Slider::normalizedValue() const
{
    // An empty range would divide by zero.
    if (m_MaxValue == m_MinValue)
        return 0;
    return std::clamp((m_Value - m_MinValue) / (m_MaxValue - m_MinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n)
{
    SetValue(m_MinValue + (m_MaxValue - m_MinValue) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::SetMinValue(float v)
{
    m_MinValue = v;
    // Re-clamps against the new limit, so this can raise onValueChanged.
    Set(m_Value, true);
}
void Slider::SetMaxValue(float v)
{
    m_MaxValue = v;
    Set(m_Value, true);
}
void Slider::SetWholeNumbers(bool w)
{
    m_WholeNumbers = w;
    Set(m_Value, true);
}

void Slider::UpdateVisuals()
{
    const float n = normalizedValue();
    const bool reverse =
        m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom;
    const int axis =
        (m_Direction == SliderDirection::BottomToTop || m_Direction == SliderDirection::TopToBottom) ? 1 : 0;
    if (RectTransform* fill = m_FillRect.Get())
    {
        // Anchors are fractions of the parent. With n = 0.25, LeftToRight fills 0..0.25 and
        // RightToLeft fills 0.75..1; the handle sits at 0.25 or 0.75.
        glm::vec2 lo(0, 0), hi(1, 1);
        if (reverse)
            lo[axis] = 1 - n;
        else
            hi[axis] = n;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = m_HandleRect.Get())
    {
        glm::vec2 lo(0, 0), hi(1, 1);
        lo[axis] = hi[axis] = reverse ? 1 - n : n;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::SetFromPointer(const PointerEventData& data)
{
    // The fill's parent is measured first because the fill's anchors are fractions of it, which
    // puts the fill's edge under the pointer.
    RectTransform* area =
        m_FillRect ? m_FillRect->transform().parent()
                         ? m_FillRect->transform().parent()->gameObject().GetComponent<RectTransform>()
                         : nullptr
                   : nullptr;
    if (!area)
        area = GetComponent<RectTransform>();
    if (!area)
        return;
    glm::vec2 local;
    if (!world().System<UISystem>().ScreenToLocal(*area, data.position, local))
        return;
    const Rect r = area->rect();
    const int axis =
        (m_Direction == SliderDirection::BottomToTop || m_Direction == SliderDirection::TopToBottom) ? 1 : 0;
    const float size = r.size()[axis];
    if (size <= 0)
        return;
    // With the area from -100 to 100, a local 30 gives (30 + 100) / 200 = 0.65, or 0.35 when
    // reversed.
    float n = (local[axis] - r.min()[axis]) / size;
    if (m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom)
        n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& data)
{
    Selectable::OnPointerDown(data);
    if (isActiveAndEnabled() && IsInteractable())
        SetFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data)
{
    // Checked on each drag event, so a slider turned off during a drag stops following the
    // pointer.
    if (isActiveAndEnabled() && IsInteractable())
        SetFromPointer(data);
}
} // namespace Engine::UI
