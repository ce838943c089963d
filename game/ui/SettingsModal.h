#pragma once
// Volumes (master, music, effects) and the left-handed touch layout. The volumes preview live
// on the mixer and reach the profile only through OK; closing any other way undoes the preview.
#include "audio/AudioMixer.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Modal.h"
#include "ui/Slider.h"
#include "ui/Toggle.h"

#include <string>
#include <vector>

namespace Vostrel::Data
{
class PlayerDataManager;
}

namespace Vostrel::UI
{
class SettingsModal : public Modal
{
public:
    std::vector<Engine::Ref<Engine::GameObject>> m_TouchDevicesOnly;
    Engine::Ref<Engine::UI::Slider> m_Master, m_Music, m_Sfx;
    Engine::Ref<Engine::UI::Toggle> m_LeftyMode;
    Engine::Ref<Engine::AudioMixer> m_AudioMixer; // unset: the world's mixer
    std::string m_MusicVolume = "MusicVolume";
    std::string m_SfxVolume = "SFXVolume";
    std::string m_MasterVolume = "MasterVolume";

    static void Reflect(Engine::Fields<SettingsModal>& f);

    // A slider position in 0..1 as decibels: 40 log10(p), floored at the mixer's silence so a
    // muted slider stores a number the profile can read back.
    static float SliderToDecibels(float position);
    // A stored level as a slider position, 10^(v / 40) within 0..1.
    static float DecibelsToSlider(float decibels);

    void AcceptNewSettings();
    void OnBackClick();
    void OnVolumeChanged();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::AudioMixer& mixer() const;
    void RememberAndShowStoredVolumes();

    Engine::Ref<Data::PlayerDataManager> m_PlayerDataManager;
    float m_InitialMasterVolume = 0, m_InitialMusicVolume = 0, m_InitialSfxVolume = 0;
};
} // namespace Vostrel::UI
