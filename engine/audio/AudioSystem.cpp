/*
 * Runs the sound of one world frame by frame: OnFrameBegin advances the registered sources, and
 * OnEndOfFrame collects their voices and publishes them to the device under this system's own id.
 * Changes made to a source between the two steps are therefore published in the same frame.
 */
#include "audio/AudioSystem.h"

#include "audio/AudioDevice.h"
#include "audio/AudioMixer.h"
#include "audio/AudioSource.h"
#include "scene/World.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace Engine
{
namespace
{
// Separate ids keep worlds that share a device from replacing each other's voices.
std::atomic<uint64_t> s_NextPublisher{0};
}

AudioSystem::AudioSystem() : m_PublisherId(++s_NextPublisher) {}

AudioSystem::~AudioSystem()
{
    if (m_Device)
        m_Device->Withdraw(m_PublisherId);
}

AudioSystem& AudioSystem::Bind(World& world)
{
    m_World = &world;
    // Tried once per system, even if no device came back, so later frames don't repeat the
    // attempt.
    if (!m_DeviceTried && !world.options().headless)
    {
        m_DeviceTried = true;
        m_Device = Audio::AudioDevice::Acquire();
    }
    return *this;
}

AudioMixer& AudioSystem::mixer()
{
    // The choice is made once and kept; a Mixer.json that appears later is not picked up.
    if (m_Mixer)
        return *m_Mixer;
    if (m_World)
    {
        Content& content = m_World->content();
        if (std::filesystem::exists(content.AssetPath(AudioMixer::ASSET_PATH)))
            m_Mixer = &content.AssetAs<AudioMixer>(AudioMixer::ASSET_PATH);
    }
    if (!m_Mixer)
    {
        m_OwnMixer = std::make_unique<AudioMixer>();
        m_Mixer = m_OwnMixer.get();
    }
    return *m_Mixer;
}

void AudioSystem::Register(AudioSource& source)
{
    if (std::find(m_Sources.begin(), m_Sources.end(), &source) == m_Sources.end())
        m_Sources.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source)
{
    std::erase(m_Sources, &source);
}

std::vector<Audio::VoiceState> AudioSystem::Voices()
{
    std::vector<Audio::VoiceState> voices;
    AudioMixer& m = mixer();
    for (AudioSource* source : m_Sources)
        source->CollectVoices(m, voices);
    return voices;
}

void AudioSystem::OnFrameBegin(World& world)
{
    Bind(world);
    const float dt = world.clock().unscaledDeltaTime;
    for (AudioSource* source : m_Sources)
        source->Advance(dt);
}

void AudioSystem::OnEndOfFrame(World& world)
{
    Bind(world);
    if (m_Device)
        m_Device->Publish(m_PublisherId, Voices());
}

void AudioSystem::OnShutdown(World&)
{
    if (m_Device)
        m_Device->Withdraw(m_PublisherId);
}
} // namespace Engine
