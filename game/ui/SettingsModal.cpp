/*
 * Moves volume levels between three places: the profile in decibels, the sliders as 0..1
 * positions, and the mixer that is heard. Opening copies profile to sliders, dragging copies
 * sliders to mixer, and accepting copies sliders to profile. OnDisable then copies profile to
 * mixer, which keeps accepted levels and reverts the rest.
 */
#include "ui/SettingsModal.h"

#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "input/Input.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"

#include <algorithm>
#include <cmath>

using Vostrel::UI::SettingsModal;

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SettingsModal, "SettingsModal");
ENGINE_REGISTER_UI_METHOD(SettingsModal, AcceptNewSettings);
ENGINE_REGISTER_UI_METHOD(SettingsModal, OnBackClick);
ENGINE_REGISTER_UI_METHOD(SettingsModal, OnVolumeChanged);

namespace Vostrel::UI
{
void SettingsModal::Reflect(Engine::Fields<SettingsModal>& f)
{
    f.Base<Modal>()
        .Field("m_TouchDevicesOnly", &SettingsModal::m_TouchDevicesOnly)
        .Field("m_Master", &SettingsModal::m_Master)
        .Field("m_Music", &SettingsModal::m_Music)
        .Field("m_Sfx", &SettingsModal::m_Sfx)
        .Field("m_LeftyMode", &SettingsModal::m_LeftyMode)
        .Field("m_AudioMixer", &SettingsModal::m_AudioMixer)
        .Field("m_MusicVolume", &SettingsModal::m_MusicVolume)
        .Field("m_SfxVolume", &SettingsModal::m_SfxVolume)
        .Field("m_MasterVolume", &SettingsModal::m_MasterVolume);
}

float SettingsModal::SliderToDecibels(float position)
{
    // Written as a negated test so that NaN is caught along with zero and negatives, for which the
    // logarithm has no finite value.
    if (!(position > 0))
        return Engine::AudioMixer::SILENCE_DB;
    // Half way, 40 * log10(0.5) is about -12 dB; full position gives 0 dB.
    return std::max(40.0f * std::log10(position), Engine::AudioMixer::SILENCE_DB);
}

float SettingsModal::DecibelsToSlider(float decibels)
{
    // NaN would pass through std::clamp unchanged and reach the slider.
    if (std::isnan(decibels))
        return 0;
    // Inverse of SliderToDecibels: -12 dB gives 10^-0.3, about 0.5. Levels above 0 dB show as a
    // full slider, so accepting them stores 0 dB.
    return std::clamp(std::pow(10.0f, decibels / 40.0f), 0.0f, 1.0f);
}

Engine::AudioMixer& SettingsModal::mixer() const
{
    return m_AudioMixer ? *m_AudioMixer : Engine::AudioMixer::Main();
}

void SettingsModal::Awake()
{
    const bool touch = Engine::Input::touchSupported();
    for (auto& object : m_TouchDevicesOnly)
        if (object)
            object->SetActive(touch);
}

void SettingsModal::Start()
{
    Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    if (!profile)
    {
        Engine::Log::Warning("No PlayerDataManager instance");
        return;
    }
    m_PlayerDataManager = profile;
    RememberAndShowStoredVolumes();
}

// Does nothing until Start has found the profile; after that, each enabling reloads the controls,
// dropping positions left from an earlier visit.
void SettingsModal::OnEnable()
{
    if (m_PlayerDataManager)
        RememberAndShowStoredVolumes();
}

// Requires m_PlayerDataManager to be set; both callers check this first.
void SettingsModal::RememberAndShowStoredVolumes()
{
    const Data::PlayerDataManager& profile = *m_PlayerDataManager;
    if (m_LeftyMode)
        m_LeftyMode->SetIsOnWithoutNotify(profile.isLeftyMode());
    m_InitialMasterVolume = profile.masterVolume();
    m_InitialMusicVolume = profile.musicVolume();
    m_InitialSfxVolume = profile.sfxVolume();
    // Set without notifying, since OnVolumeChanged reads all three sliders and would push the
    // positions of those not yet filled in to the mixer.
    if (m_Master)
        m_Master->SetValueWithoutNotify(DecibelsToSlider(m_InitialMasterVolume));
    if (m_Music)
        m_Music->SetValueWithoutNotify(DecibelsToSlider(m_InitialMusicVolume));
    if (m_Sfx)
        m_Sfx->SetValueWithoutNotify(DecibelsToSlider(m_InitialSfxVolume));
}

// Writes all three levels whichever slider moved, so one handler serves them all.
void SettingsModal::OnVolumeChanged()
{
    Engine::AudioMixer& target = mixer();
    if (m_Music)
        target.SetFloat(m_MusicVolume, SliderToDecibels(m_Music->value()));
    if (m_Sfx)
        target.SetFloat(m_SfxVolume, SliderToDecibels(m_Sfx->value()));
    if (m_Master)
        target.SetFloat(m_MasterVolume, SliderToDecibels(m_Master->value()));
}

void SettingsModal::AcceptNewSettings()
{
    if (Data::PlayerDataManager* profile = m_PlayerDataManager.Get())
    {
        if (m_LeftyMode)
            profile->SetLeftyMode(m_LeftyMode->isOn());
        if (m_Music)
            profile->SetMusicVolume(SliderToDecibels(m_Music->value()));
        if (m_Sfx)
            profile->SetSfxVolume(SliderToDecibels(m_Sfx->value()));
        if (m_Master)
            profile->SetMasterVolume(SliderToDecibels(m_Master->value()));
        // The profile has to hold the new levels before the modal closes, because OnDisable puts
        // the profile's levels back on the mixer.
        profile->SaveData();
    }
    CloseModal();
}

void SettingsModal::OnBackClick()
{
    CloseModal();
}

// Runs however the modal is closed, so the undo needs no code in OnBackClick. Without a profile
// there is nothing to restore from and the mixer keeps the preview.
void SettingsModal::OnDisable()
{
    const Data::PlayerDataManager* profile = m_PlayerDataManager.Get();
    if (!profile)
        return;
    if (m_LeftyMode)
        m_LeftyMode->SetIsOnWithoutNotify(profile->isLeftyMode());
    Engine::AudioMixer& target = mixer();
    target.SetFloat(m_MusicVolume, profile->musicVolume());
    target.SetFloat(m_SfxVolume, profile->sfxVolume());
    target.SetFloat(m_MasterVolume, profile->masterVolume());
}
} // namespace Vostrel::UI
