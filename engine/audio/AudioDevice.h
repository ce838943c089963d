#pragma once
// The process's one sound device (SDL2_mixer). Worlds that want sound share it and
// publish their voices each frame; its audio thread mixes them with a Mixdown.
#include "audio/Mixdown.h"

#include <memory>
#include <mutex>
#include <string>

namespace Engine::Audio
{
class AudioDevice
{
public:
    // The open device, opening it on first use; null when there is none (logged once).
    static std::shared_ptr<AudioDevice> Acquire();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    void Publish(uint64_t publisher, const std::vector<VoiceState>& voices);
    void Withdraw(uint64_t publisher);

    const std::string& driver() const { return m_Driver; }
    int frequency() const { return m_Mix.frequency(); }

private:
    AudioDevice(int frequency, int channels, std::string driver);
    static void Callback(void* self, unsigned char* stream, int bytes);

    std::mutex m_Lock;
    Mixdown m_Mix;
    std::string m_Driver;
};
} // namespace Engine::Audio
