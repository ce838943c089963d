#pragma once
// The audio service of a world: owns its mixer, advances every enabled AudioSource
// at the start of each frame by the unscaled frame time, and at the end of the frame
// hands the sounding voices to the sound device when one is open. A headless world
// (WorldOptions::headless) never opens a device; neither does a machine without one.
#include "audio/Mixdown.h"
#include "scene/WorldSystem.h"

#include <memory>
#include <vector>

namespace Engine
{
class AudioMixer;
class AudioSource;
class World;
namespace Audio
{
class AudioDevice;
}

class AudioSystem : public WorldSystem
{
public:
    AudioSystem();
    ~AudioSystem() override;

    // Remembers the world (systems are default-constructed); returns *this.
    AudioSystem& Bind(World& world);
    // content/assets/audio/Mixer.json when the world's content has it, else the default tree.
    AudioMixer& mixer();
    bool deviceOpen() const { return m_Device != nullptr; }

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    const std::vector<AudioSource*>& sources() const { return m_Sources; }
    // What the device is told this frame (also for tests).
    std::vector<Audio::VoiceState> Voices();

    void OnFrameBegin(World& world) override;
    void OnEndOfFrame(World& world) override;
    void OnShutdown(World& world) override;

private:
    World* m_World = nullptr;
    AudioMixer* m_Mixer = nullptr;
    std::unique_ptr<AudioMixer> m_OwnMixer;
    std::vector<AudioSource*> m_Sources;
    std::shared_ptr<Audio::AudioDevice> m_Device;
    uint64_t m_PublisherId;
    bool m_DeviceTried = false;
};
} // namespace Engine
