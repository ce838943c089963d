/*
 * Plays interface sounds through one audio source found in Awake. Clicks, victory and failure go
 * through PlaySound, which replaces the clip on that source, while round start and coin hand their
 * clip to PlayOneShot without setting it. Without a source these calls do nothing.
 */
#include "audio/UIAudioManager.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Audio::UIAudioManager, "UIAudioManager");

namespace Vostrel::Audio
{
void UIAudioManager::Awake()
{
    PersistentSingleton::Awake();
    m_ButtonSource = GetComponent<Engine::AudioSource>();
}

void UIAudioManager::PlayButtonEffect(const Engine::Ref<Engine::AudioClip>& overrideSound)
{
    if (m_ButtonSource)
        m_ButtonSource->Stop();
    // An unset override falls back to the default click.
    PlaySound(overrideSound ? overrideSound : m_DefaultButtonSound);
}

void UIAudioManager::PlaySound(const Engine::Ref<Engine::AudioClip>& sound)
{
    if (!m_ButtonSource)
        return;
    m_ButtonSource->SetClip(sound);
    m_ButtonSource->Play();
}

void UIAudioManager::PlayRoundStartSound()
{
    if (m_ButtonSource && m_RoundStartEffect)
        m_ButtonSource->PlayOneShot(m_RoundStartEffect);
}

void UIAudioManager::PlayVictorySound()
{
    PlaySound(m_VictoryEffect);
}

void UIAudioManager::PlayFailureSound()
{
    PlaySound(m_FailureEffect);
}

void UIAudioManager::PlayCoinSound()
{
    if (m_ButtonSource && m_CoinEffect)
        m_ButtonSource->PlayOneShot(m_CoinEffect);
}
} // namespace Vostrel::Audio
