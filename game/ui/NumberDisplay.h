#pragma once
// A number that counts from a start to a target over a duration, in steps, along an easing
// curve; runs a callback when it arrives.
#include "audio/AudioClip.h"
#include "core/AnimationCurve.h"
#include "core/CurveFields.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <functional>

namespace Engine
{
class AudioSource;
namespace UI
{
class Text;
}
} // namespace Engine

namespace Vostrel::UI
{
class NumberDisplay : public Engine::Behaviour
{
public:
    using Callback = std::function<void()>;

    float m_SecondsBetweenUpdate = 0.125f;
    Engine::AnimationCurve m_Curve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    // Played on the object's audio source at every step the number changes (optional).
    Engine::Ref<Engine::AudioClip> m_TickSound;

    static void Reflect(Engine::Fields<NumberDisplay>& f)
    {
        f.Field("m_SecondsBetweenUpdate", &NumberDisplay::m_SecondsBetweenUpdate)
            .Field("m_Curve", &NumberDisplay::m_Curve)
            .Field("m_TickSound", &NumberDisplay::m_TickSound);
    }

    void SetTargetValue(int startAmount, int target, float duration, Callback onComplete = {});
    int current() const { return m_Current; }
    int target() const { return m_Target; }
    int ticksPlayed() const { return m_TicksPlayed; }

    void Update() override;

protected:
    void Awake() override;

private:
    void Show(int value);
    void Step();
    void Tick();
    void Complete();

    int m_Start = 0;
    int m_Current = 0;
    int m_Target = 0;
    float m_Timer = 0;
    float m_DurationTimer = 0;
    float m_Duration = 1;
    bool m_Running = false;
    Engine::Ref<Engine::UI::Text> m_TextBox;
    Engine::Ref<Engine::AudioSource> m_AudioSource;
    int m_TicksPlayed = 0;
    Callback m_OnComplete;
};
} // namespace Vostrel::UI
