#pragma once
// Pulses its group's opacity between 1 and m_FadeOutValue for as long as it runs.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "ui/Fade.h"
#include "ui/FadingGroup.h"

namespace Vostrel::UI
{
class PulsingUIGroup : public Engine::Behaviour
{
public:
    float m_FadeInTime = 1;
    float m_FadeOutTime = 1;
    float m_FadeOutValue = 0.5f;
    Fade m_FadeOnCreation = Fade::None;

    static void Reflect(Engine::Fields<PulsingUIGroup>& f)
    {
        f.Field("m_FadeInTime", &PulsingUIGroup::m_FadeInTime)
            .Field("m_FadeOutTime", &PulsingUIGroup::m_FadeOutTime)
            .Field("m_FadeOutValue", &PulsingUIGroup::m_FadeOutValue)
            .Field("m_FadeOnCreation", &PulsingUIGroup::m_FadeOnCreation);
    }

    void StartPulse(Fade fade);
    // Steady and fully visible.
    void StopPulse();

protected:
    void Awake() override;

private:
    FadingGroup* LazyLoadFadingGroup();
    void FadeInStep();
    void FadeOutStep();

    Engine::Ref<FadingGroup> m_FadingGroup;
};
} // namespace Vostrel::UI
