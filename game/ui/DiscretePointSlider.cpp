/*
 * Lights the pips from the first up to the share that the value has of the maximum, skipping
 * values already shown.
 */
#include "ui/DiscretePointSlider.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::DiscretePointSlider, "DiscretePointSlider");

namespace Vostrel::UI
{
void DiscretePointSlider::UpdateValue(float newValue)
{
    m_Value = newValue;
    if (m_SliderPips.empty() || newValue == m_LastValue)
        return;
    const int pips = static_cast<int>(m_SliderPips.size());
    // Rounded up, so that a small value still lights one: 0.5 of 1 on five pips is 2.5, which
    // lights 3.
    const int count = m_MaxValue > 0 ? static_cast<int>(std::ceil(newValue / m_MaxValue * pips)) : 0;
    for (int i = 0; i < pips; ++i)
        if (m_SliderPips[i])
            m_SliderPips[i]->SetActive(i < count);
    m_LastValue = newValue;
}

int DiscretePointSlider::litPips() const
{
    int lit = 0;
    for (const auto& pip : m_SliderPips)
        if (pip && pip->activeSelf())
            ++lit;
    return lit;
}
} // namespace Vostrel::UI
