/*
 * Drives one audio source for background music. Start finds the source, subscribes to scene
 * changes and plays the menu clip; after that a scene change picks the clip and Update raises the
 * volume frame by frame. The two meet in m_FadeLevel: PlayMusic lowers it for a fade-in, and
 * Update works until it reaches 1.
 */
#include "audio/MusicManager.h"

#include "core/Log.h"
#include "match/GameSettings.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(Vostrel::Audio::MusicManager, "MusicManager");

namespace Vostrel::Audio
{
void MusicManager::Start()
{
    m_MusicSource = GetComponent<Engine::AudioSource>();
    m_SceneHandle = world().activeSceneChanged.Add([this](const std::string&, const std::string& newScene)
                                                   { OnActiveSceneChanged(newScene); });
    // Read before a fade sets the source to 0, because later fades climb back to this value.
    if (m_MusicSource)
        m_OriginalVolume = m_MusicSource->volume();
    PlayMusic(m_MenuMusic, false, true);
}

void MusicManager::OnDestroy()
{
    // The subscribed lambda holds a raw this, so it has to be removed before the object goes; a
    // zero handle means there is no subscription to remove.
    if (m_SceneHandle)
        world().activeSceneChanged.Remove(m_SceneHandle);
    m_SceneHandle = 0;
    PersistentSingleton::OnDestroy();
}

void MusicManager::PlayMusic(Engine::Ref<Engine::AudioClip> music, bool fadeIn, bool loop)
{
    if (!m_MusicSource)
        return;
    m_MusicSource->Stop();
    m_MusicSource->SetLoop(loop);
    m_MusicSource->SetClip(music);
    if (music)
        m_MusicSource->PlayDelayed(m_StartDelay);
    if (fadeIn)
    {
        // Starting below zero prolongs the silence: from -0.5, with a rate of 2 and a 0.1 s frame,
        // Update gets t = 0.2 and a level of -0.2, which still plays at volume 0.
        m_FadeLevel = -m_StartDelay;
        m_MusicSource->SetVolume(0);
    }
}

void MusicManager::StopMusic()
{
    if (m_MusicSource)
        m_MusicSource->Stop();
}

void MusicManager::PlayCurrentMusic()
{
    if (m_MusicSource)
        m_MusicSource->Play();
}

void MusicManager::Update()
{
    if (m_FadeLevel >= 1 || m_FadeRate <= 0)
        return;
    const float t = std::clamp(Engine::Time::unscaledDeltaTime() * m_FadeRate, 0.0f, 1.0f);
    m_FadeLevel += (1 - m_FadeLevel) * t;
    // Each step closes a share of the remaining gap, so the level could creep towards 1 for a long
    // time; snapping at 0.99 ends the fade.
    if (m_FadeLevel >= 0.99f)
        m_FadeLevel = 1;
    if (m_MusicSource)
        m_MusicSource->SetVolume(std::max(m_FadeLevel * m_OriginalVolume, 0.0f));
}

void MusicManager::OnActiveSceneChanged(const std::string& newScene)
{
    if (m_MusicSource)
        m_MusicSource->SetPitch(1);
    if (newScene == MENU_SCENE)
    {
        // Menu music already on the source is left alone instead of restarted; the last test keeps
        // two unset clips from counting as a match.
        if (m_MusicSource && m_MusicSource->clip() == m_MenuMusic && m_MenuMusic)
            return;
        PlayMusic(m_MenuMusic, true, true);
        return;
    }
    const GameSettings* settings = GameSettings::s_Instance();
    if (!settings || !settings->map())
    {
        Engine::Log::Warning("[audio] no map is selected for scene " + newScene + "; no music plays");
        StopMusic();
        return;
    }
    PlayMusic(Engine::Ref<Engine::AudioClip>(settings->map()->levelMusic()), true, true);
}
} // namespace Vostrel::Audio
