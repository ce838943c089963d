#pragma once
// A number that counts from a start to a target over a duration, in steps, along an easing
// curve; runs a callback when it arrives.
#include "core/AnimationCurve.h"
#include "core/CurveFields.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <functional>

namespace Engine::UI
{
class Text;
}

namespace Vostrel::UI
{
class NumberDisplay : public Engine::Behaviour
{
public:
    using Callback = std::function<void()>;

    float m_SecondsBetweenUpdate = 0.125f;
    Engine::AnimationCurve m_Curve = Engine::AnimationCurve::Linear(0, 0, 1, 1);

    static void Reflect(Engine::Fields<NumberDisplay>& f)
    {
        f.Field("m_SecondsBetweenUpdate", &NumberDisplay::m_SecondsBetweenUpdate)
            .Field("m_Curve", &NumberDisplay::m_Curve);
    }

    void SetTargetValue(int startAmount, int target, float duration, Callback onComplete = {});
    int current() const { return m_Current; }
    int target() const { return m_Target; }

    void Update() override;

protected:
    void Awake() override;

private:
    void Show(int value);
    void Step();
    void Complete();

    int m_Start = 0;
    int m_Current = 0;
    int m_Target = 0;
    float m_Timer = 0;
    float m_DurationTimer = 0;
    float m_Duration = 1;
    bool m_Running = false;
    Engine::Ref<Engine::UI::Text> m_TextBox;
    Callback m_OnComplete;
};
} // namespace Vostrel::UI
