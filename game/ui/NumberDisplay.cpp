/*
 * Counts a displayed integer from a start to a target. SetTargetValue arms a run, Update cuts
 * elapsed time into fixed slices, and Step turns the slices spent so far into a value on the
 * curve. Reaching the target goes through Complete, which stops the run and hands control to the
 * caller's callback.
 */
#include "ui/NumberDisplay.h"

#include "audio/AudioSource.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Text.h"

#include <algorithm>
#include <string>

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::NumberDisplay, "NumberDisplay");

void NumberDisplay::Awake()
{
    m_TextBox = GetComponent<Engine::UI::Text>();
    m_AudioSource = GetComponent<Engine::AudioSource>();
}

// Calling this during a run restarts it from startAmount; the earlier callback is replaced without
// being run.
void NumberDisplay::SetTargetValue(int startAmount, int target, float duration, Callback onComplete)
{
    m_Current = m_Start = startAmount;
    m_Target = target;
    m_Duration = duration;
    m_DurationTimer = 0;
    m_Timer = 0;
    m_OnComplete = std::move(onComplete);
    Show(startAmount);
    m_Running = true;
    // Nothing to count: the target shows at once and the callback still runs, once.
    if (duration <= 0 || startAmount == target)
    {
        Show(target);
        m_Current = target;
        Complete();
    }
}

void NumberDisplay::Update()
{
    // An interval of zero or less would never drain m_Timer, and the loop below would not end.
    if (!m_Running || m_SecondsBetweenUpdate <= 0)
        return;
    // Unscaled time keeps the count moving while game time is slowed or stopped.
    m_Timer += Engine::Time::unscaledDeltaTime();
    // A long frame runs several slices. m_Running is tested again because Step may finish the run.
    while (m_Running && m_Timer >= m_SecondsBetweenUpdate)
    {
        m_Timer -= m_SecondsBetweenUpdate;
        m_DurationTimer += m_SecondsBetweenUpdate;
        Step();
    }
}

void NumberDisplay::Step()
{
    // Past the end the curve is read at its end, so the target is always reached.
    const float f = m_Curve.Evaluate(std::min(m_DurationTimer / m_Duration, 1.0f));
    const int before = m_Current;
    // The cast drops the fraction: from 100 to 200 over 1 second, the first 0.125 s slice of a
    // linear curve gives 100 + 12 = 112.
    m_Current = m_Start + static_cast<int>(f * static_cast<float>(m_Target - m_Start));
    // Summed float slices can end a hair short of the duration; the tolerance saves an extra
    // slice.
    if (m_DurationTimer >= m_Duration - 1e-4f)
        m_Current = m_Target;
    Show(m_Current);
    if (m_Current != before)
        Tick();
    if (m_Current == m_Target)
        Complete();
}

void NumberDisplay::Tick()
{
    if (!m_TickSound || !m_AudioSource)
        return;
    m_AudioSource->PlayOneShot(m_TickSound);
    ++m_TicksPlayed;
}

void NumberDisplay::Complete()
{
    m_Running = false;
    // The callback is moved out and the member cleared before the call, so a callback that starts
    // a new count does not have its new callback wiped.
    Callback callback = std::move(m_OnComplete);
    m_OnComplete = {};
    if (callback)
        callback();
}

void NumberDisplay::Show(int value)
{
    if (m_TextBox)
        m_TextBox->SetText(std::to_string(value));
}
} // namespace Vostrel::UI
