/*
 * Keeps a group pulsing by chaining two fades: the end of the fade in starts the fade out, and the
 * end of that starts the fade in again. No Update is involved; the loop lives in the callbacks
 * given to the FadingGroup on the same object.
 */
#include "ui/PulsingUIGroup.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::PulsingUIGroup, "PulsingUIGroup");

namespace Vostrel::UI
{
void PulsingUIGroup::Awake()
{
    if (m_FadeOnCreation != Fade::None)
        StartPulse(m_FadeOnCreation);
}

FadingGroup* PulsingUIGroup::LazyLoadFadingGroup()
{
    // Looked up on first use, so StartPulse works even before this component's Awake.
    if (!m_FadingGroup)
        m_FadingGroup = GetComponent<FadingGroup>();
    return m_FadingGroup.Get();
}

void PulsingUIGroup::StartPulse(Fade fade)
{
    gameObject().SetActive(true);
    if (fade == Fade::In)
        FadeInStep();
    else
        FadeOutStep();
}

void PulsingUIGroup::FadeInStep()
{
    FadingGroup* fader = LazyLoadFadingGroup();
    if (!fader)
        return;
    // The callback holds a Ref and tests it, because the group may be gone when the fade ends.
    Engine::Ref<PulsingUIGroup> self(this);
    fader->StartFade(
        Fade::In, m_FadeInTime,
        [self]
        {
            if (self)
                self->FadeOutStep();
        },
        false);
}

void PulsingUIGroup::FadeOutStep()
{
    FadingGroup* fader = LazyLoadFadingGroup();
    if (!fader)
        return;
    Engine::Ref<PulsingUIGroup> self(this);
    fader->FadeOutToValue(m_FadeOutTime, m_FadeOutValue,
                          [self]
                          {
                              if (self)
                                  self->FadeInStep();
                          });
}

void PulsingUIGroup::StopPulse()
{
    if (FadingGroup* fader = LazyLoadFadingGroup())
        fader->StopFade(true);
}
} // namespace Vostrel::UI
