/*
 * Opens the SDL audio device, shares it through shared pointers and feeds it from a Mixdown.
 * Callers publish voice states under m_Lock, and the audio thread takes the same lock in Callback
 * to render them. The static weak pointer does not keep the device alive: it closes when the last
 * holder lets go, and a later Acquire opens it again.
 */
#include "audio/AudioDevice.h"

#include "core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace Engine::Audio
{
namespace
{
constexpr int DEVICE_FREQUENCY = 48000;
constexpr int DEVICE_CHANNELS = 2;
constexpr int DEVICE_BUFFER_FRAMES = 1024;

std::mutex s_DeviceLock;
std::weak_ptr<AudioDevice> s_Device;
// Read and written only while Acquire holds s_DeviceLock.
bool s_ReportedMissing = false;

void ReportMissing(const std::string& why)
{
    if (s_ReportedMissing)
        return;
    s_ReportedMissing = true;
    Log::Warning(
        "[audio] no sound device (" + why +
        "); sources keep their state and timing silently. SDL_AUDIODRIVER=dummy opens a silent device");
}
} // namespace

std::shared_ptr<AudioDevice> AudioDevice::Acquire()
{
    std::lock_guard lock(s_DeviceLock);
    if (auto device = s_Device.lock())
        return device;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        ReportMissing(SDL_GetError());
        return nullptr;
    }
    // No format changes allowed: SDL converts, and the callback always sees float stereo.
    if (Mix_OpenAudioDevice(DEVICE_FREQUENCY, AUDIO_F32SYS, DEVICE_CHANNELS, DEVICE_BUFFER_FRAMES, nullptr,
                            0) != 0)
    {
        ReportMissing(Mix_GetError());
        // Undoes the successful init above, since no AudioDevice exists whose destructor would do
        // it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<AudioDevice> device(
        new AudioDevice(DEVICE_FREQUENCY, DEVICE_CHANNELS, driver ? driver : "unknown"));
    // SDL_mixer keeps this raw pointer, so the hook must be removed before the object is gone.
    Mix_HookMusic(&AudioDevice::Callback, device.get());
    Log::Debug("[audio] sound device open: driver " + device->m_Driver + ", " +
               std::to_string(DEVICE_FREQUENCY) + " Hz stereo");
    s_Device = device;
    return device;
}

AudioDevice::AudioDevice(int frequency, int channels, std::string driver)
    : m_Mix(frequency, channels), m_Driver(std::move(driver))
{
}

AudioDevice::~AudioDevice()
{
    // Unhooking comes first, while m_Lock and m_Mix still exist for a callback that may be
    // running. The other two calls undo Acquire's steps in reverse order.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Publish(uint64_t publisher, const std::vector<VoiceState>& voices)
{
    std::lock_guard lock(m_Lock);
    m_Mix.Update(publisher, voices);
}

void AudioDevice::Withdraw(uint64_t publisher)
{
    std::lock_guard lock(m_Lock);
    m_Mix.Remove(publisher);
}

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes)
{
    auto* device = static_cast<AudioDevice*>(self);
    // A stereo frame is two 4-byte floats, so 8192 bytes make 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * DEVICE_CHANNELS);
    std::lock_guard lock(device->m_Lock);
    device->m_Mix.Render(reinterpret_cast<float*>(stream), frames);
}
} // namespace Engine::Audio
