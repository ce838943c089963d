/*
 * Declares a control that maps a position along one axis to a number. It adds dragging to
 * Selectable's press and hover tracking, and holds references to the two rectangles whose anchors
 * show the value. Code should change the value through the setters, since writing m_Value directly
 * skips clamping, visuals and the event.
 */
#pragma once
// A value between min and max, shown by a fill rectangle and a handle, set by
// pressing or dragging along it.
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/UIEvent.h"

namespace Engine::UI
{
// Names the way the value grows, from the min end to the max end.
enum class SliderDirection : int
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};

class Slider final : public Selectable, public IDragHandler
{
public:
    UIEvent<float> onValueChanged;

    float value() const { return m_Value; }
    // Clamped to min..max and rounded with whole numbers; raises onValueChanged on a change.
    void SetValue(float v);
    // Clamps and redraws like SetValue but leaves onValueChanged silent.
    void SetValueWithoutNotify(float v);
    // Position within the range as 0..1; 0 when min equals max.
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    float minValue() const { return m_MinValue; }
    float maxValue() const { return m_MaxValue; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool w);

    void Awake() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

    static void Reflect(Fields<Slider>& f)
    {
        // Brings in the inherited Selectable fields ahead of the slider's own.
        f.Base<Selectable>()
            .Field("m_FillRect", &Slider::m_FillRect)
            .Field("m_HandleRect", &Slider::m_HandleRect)
            .Field("m_Direction", &Slider::m_Direction)
            .Field("m_MinValue", &Slider::m_MinValue)
            .Field("m_MaxValue", &Slider::m_MaxValue)
            .Field("m_WholeNumbers", &Slider::m_WholeNumbers)
            .Field("m_Value", &Slider::m_Value)
            .Field("m_OnValueChanged", &Slider::onValueChanged);
    }

    // Optional; its parent's rectangle also serves as the pointer area.
    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    float m_MinValue = 0;
    float m_MaxValue = 1;
    bool m_WholeNumbers = false;
    float m_Value = 0;

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& data);
};
} // namespace Engine::UI
