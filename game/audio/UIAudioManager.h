/*
 * Declares the persistent singleton that other code, such as the button component, asks for
 * interface sounds. Its clips are exposed through Reflect and its source is looked up in Awake, so
 * the play calls have an effect only after that.
 */
#pragma once
// Button clicks and the jingles of the front end and the end screens.
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "match/utilities/PersistentSingleton.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

namespace Vostrel::Audio
{
class UIAudioManager : public Utilities::PersistentSingleton<UIAudioManager>
{
public:
    Engine::Ref<Engine::AudioClip> m_DefaultButtonSound, m_RoundStartEffect, m_VictoryEffect, m_FailureEffect,
        m_CoinEffect;

    static void Reflect(Engine::Fields<UIAudioManager>& f)
    {
        f.Field("m_DefaultButtonSound", &UIAudioManager::m_DefaultButtonSound)
            .Field("m_RoundStartEffect", &UIAudioManager::m_RoundStartEffect)
            .Field("m_VictoryEffect", &UIAudioManager::m_VictoryEffect)
            .Field("m_FailureEffect", &UIAudioManager::m_FailureEffect)
            .Field("m_CoinEffect", &UIAudioManager::m_CoinEffect);
    }

    // Null until Awake has run, and afterwards too if the object carries no audio source.
    Engine::AudioSource* buttonSource() const { return m_ButtonSource.Get(); }

    void PlayButtonEffect(const Engine::Ref<Engine::AudioClip>& overrideSound);
    // Takes over the shared source, so a clip set by an earlier call gives way to this one.
    void PlaySound(const Engine::Ref<Engine::AudioClip>& sound);
    void PlayRoundStartSound();
    void PlayVictorySound();
    void PlayFailureSound();
    void PlayCoinSound();

protected:
    void Awake() override;

private:
    Engine::Ref<Engine::AudioSource> m_ButtonSource;
};
} // namespace Vostrel::Audio
