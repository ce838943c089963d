/*
 * Fades a canvas group in or out over time and calls an action at the end. The start methods only
 * record the direction, duration, target and action; Update then moves the alpha one step a frame
 * until it reaches the target. EndFade returns to idle and runs the action, which may start the
 * next fade.
 */
#include "ui/FadingGroup.h"

#include "core/Log.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

#include <limits>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::FadingGroup, "FadingGroup");

namespace Vostrel::UI
{
namespace
{
constexpr float EPSILON = std::numeric_limits<float>::denorm_min();
}

void FadingGroup::Awake()
{
    m_PanelGroup = GetComponent<Engine::UI::CanvasGroup>();
    if (!m_PanelGroup)
        Engine::Log::Warning("[ui] FadingGroup on " + gameObject().name() + " has no CanvasGroup to fade");
}

float FadingGroup::fadeStep() const
{
    // The fade time covers the whole range from 0 to 1: at 0.5 seconds a frame of 0.1 moves the
    // alpha by 0.2. A time of 0 finishes in one step, and unscaled time keeps fades going while
    // the game is paused.
    return m_FadeTime == 0 ? 1.0f : Engine::Time::unscaledDeltaTime() / m_FadeTime;
}

float FadingGroup::alpha() const
{
    return m_PanelGroup ? m_PanelGroup->alpha() : m_AlphaWithoutGroup;
}

void FadingGroup::SetAlpha(float alpha)
{
    // Without a group the fade still runs its course, so its completion action comes.
    m_AlphaWithoutGroup = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
    if (m_PanelGroup)
        m_PanelGroup->SetAlpha(alpha);
}

void FadingGroup::StartFade(Fade fade, float fadeTime, Action finishFade, bool reactivate)
{
    m_Fade = fade;
    m_FadeTime = fadeTime;
    m_FinishFade = std::move(finishFade);
    m_FadeOutValue = 0;
    // Without reactivation the fade goes on from the current alpha, and an inactive object stays
    // inactive.
    if (reactivate)
    {
        gameObject().SetActive(true);
        SetAlpha(fade == Fade::In ? 0.0f : 1.0f);
    }
}

void FadingGroup::FadeOutToValue(float fadeTime, float fadeOutValue, Action finishFade)
{
    m_FadeTime = fadeTime;
    m_FadeOutValue = fadeOutValue;
    m_Fade = Fade::Out;
    m_FinishFade = std::move(finishFade);
}

void FadingGroup::StartFadeOrFireEvent(Fade fade, float fadeTime, Action finishFade)
{
    m_Fade = fade;
    m_FadeTime = fadeTime;
    m_FinishFade = std::move(finishFade);
    m_FadeOutValue = 0;
    // An inactive object gets no Update to finish the fade, so the action runs at once.
    if (!gameObject().activeInHierarchy())
        FireEvent();
}

void FadingGroup::StopFade(bool setVisible)
{
    // The action is not called for a fade cut short here.
    m_Fade = Fade::None;
    gameObject().SetActive(setVisible);
    SetAlpha(setVisible ? 1.0f : 0.0f);
}

void FadingGroup::EndFade()
{
    // Idle is set first; after the action it would cancel a fade the action had just started.
    m_Fade = Fade::None;
    FireEvent();
}

void FadingGroup::FireEvent()
{
    // A copy: the action may start the next fade with a new action.
    if (Action action = m_FinishFade)
        action();
}

void FadingGroup::Update()
{
    if (m_Fade == Fade::In)
        FadeInStep();
    else if (m_Fade == Fade::Out)
        FadeOutStep();
}

void FadingGroup::FadeInStep()
{
    float next = alpha() + fadeStep();
    SetAlpha(next);
    if (next >= 1 - EPSILON)
    {
        SetAlpha(1);
        EndFade();
    }
}

void FadingGroup::FadeOutStep()
{
    float next = alpha() - fadeStep();
    SetAlpha(next);
    if (next <= m_FadeOutValue + EPSILON)
    {
        SetAlpha(m_FadeOutValue);
        // Only a full fade-out switches the object off, and does so before the action, which may
        // switch it on again.
        if (m_FadeOutValue == 0)
            gameObject().SetActive(false);
        EndFade();
    }
}
} // namespace Vostrel::UI
