#pragma once
// Lets a button click through the UI sound player.
#include "audio/AudioClip.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

namespace Vostrel::Audio
{
class UIButtonAudio : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::AudioClip> m_OverrideClip; // may be unset

    static void Reflect(Engine::Fields<UIButtonAudio>& f)
    {
        f.Field("m_OverrideClip", &UIButtonAudio::m_OverrideClip);
    }

    void OnClick();

protected:
    void Awake() override;
};
} // namespace Vostrel::Audio
