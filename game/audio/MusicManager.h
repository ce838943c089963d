/*
 * Declares a persistent singleton that holds the choice of background music and its fade. The
 * public play and stop calls act on the source found in Start, so before that, or without a
 * source, they do nothing.
 */
#pragma once
// Plays the menu music and each map's music, switching with a short fade-in on every scene change.
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Event.h"
#include "match/utilities/PersistentSingleton.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <string>

namespace Vostrel::Audio
{
class MusicManager : public Utilities::PersistentSingleton<MusicManager>
{
public:
    static inline const std::string MENU_SCENE = "LobbyScene";

    Engine::Ref<Engine::AudioClip> m_MenuMusic;
    float m_StartDelay = 0.5f;
    // Share of the remaining gap closed per second of unscaled time. It must be above 0, or Update
    // returns before a fade-in can leave silence.
    float m_FadeRate = 2;
    float m_OriginalVolume = 1;
    // At 1 no fade is running; values below 0 are played as silence.
    float m_FadeLevel = 1;

    static void Reflect(Engine::Fields<MusicManager>& f)
    {
        f.Field("m_MenuMusic", &MusicManager::m_MenuMusic)
            .Field("m_StartDelay", &MusicManager::m_StartDelay)
            .Field("m_FadeRate", &MusicManager::m_FadeRate);
    }

    Engine::AudioSource* musicSource() const { return m_MusicSource.Get(); }

    void PlayMusic(Engine::Ref<Engine::AudioClip> music, bool fadeIn, bool loop);
    void StopMusic();
    void PlayCurrentMusic();

    void Update() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnActiveSceneChanged(const std::string& newScene);

    Engine::Ref<Engine::AudioSource> m_MusicSource;
    Engine::EventHandle m_SceneHandle = 0;
};
} // namespace Vostrel::Audio
