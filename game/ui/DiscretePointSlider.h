#pragma once
// A rating shown as a row of lit pips (speed, refire rate and armour of a tank).
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <vector>

namespace Vostrel::UI
{
class DiscretePointSlider : public Engine::Behaviour
{
public:
    std::vector<Engine::Ref<Engine::GameObject>> m_SliderPips;
    float m_MaxValue = 1;
    float m_Value = 0;
    float m_LastValue = -1;

    static void Reflect(Engine::Fields<DiscretePointSlider>& f)
    {
        f.Field("m_SliderPips", &DiscretePointSlider::m_SliderPips)
            .Field("m_MaxValue", &DiscretePointSlider::m_MaxValue)
            .Field("m_Value", &DiscretePointSlider::m_Value);
    }

    // A maximum of 0 or less lights no pips.
    void UpdateValue(float newValue);
    int litPips() const;
};
} // namespace Vostrel::UI
