/*
 * Keeps the playback state of one source on the game side: a main voice and a list of one-shots,
 * which Advance moves by frame time and CollectVoices turns into records for a Mixdown. A Mixdown
 * reads a voice's position only when it first meets the id, so each start, and each seek of a
 * running main voice, takes a new id. Stopping only drops the voice here; it goes silent once the
 * next published list lacks it. One pause flag covers the main voice and the one-shots together.
 */
#include "audio/AudioSource.h"

#include "audio/AudioMixer.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>

ENGINE_REGISTER_COMPONENT(Engine::AudioSource, "AudioSource");

namespace Engine
{
namespace
{
// Shared by all sources, since a Mixdown keys its voices by this id alone, whatever world
// published them. The first id handed out is 1.
std::atomic<uint64_t> s_NextVoiceId{0};
uint64_t NewVoiceId()
{
    return ++s_NextVoiceId;
}
} // namespace

void AudioSource::SetClip(Ref<AudioClip> clip)
{
    // Setting the same clip again leaves it playing. A start place stored by SetTime survives a
    // change of clip.
    if (clip.Get() != m_Clip.Get())
    {
        m_MainActive = false;
        m_Main = {};
    }
    m_Clip = std::move(clip);
}

bool AudioSource::CanPlay(const char* what) const
{
    if (isActiveAndEnabled())
        return true;
    Log::Warning(std::string("[audio] ") + what + " on '" + name() +
                 "': Can not play a disabled audio source");
    return false;
}

void AudioSource::Play()
{
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(float delaySeconds)
{
    if (!CanPlay("Play"))
        return;
    // The flag covers the whole source, so Play also resumes one-shots that were paused.
    m_Paused = false;
    m_Main = {};
    m_MainActive = false;
    AudioClip* clip = m_Clip.Get();
    if (!clip)
        return; // nothing to play is not an error: a scene may leave its music empty
    m_Main.id = NewVoiceId();
    m_Main.clip = clip->pcm();
    m_Main.delay = std::max(0.0f, delaySeconds);
    // The clip may have changed since SetTime, so the start is limited again: a stored 5 s in a 3
    // s clip becomes 3. It is used once, then reset; with no clip the return above keeps it.
    m_Main.position = std::min(m_StartAt, m_Main.clip->length());
    m_StartAt = 0;
    m_MainActive = true;
}

void AudioSource::Stop()
{
    m_StartAt = 0;
    m_MainActive = false;
    m_Main = {};
    m_OneShots.clear();
    m_Paused = false;
}

void AudioSource::Pause()
{
    // An idle source can't be paused: PlayOneShot doesn't clear the flag, so a later one-shot
    // would wait silently for UnPause.
    if (m_MainActive || !m_OneShots.empty())
        m_Paused = true;
}

void AudioSource::UnPause()
{
    m_Paused = false;
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale)
{
    if (!CanPlay("PlayOneShot"))
        return;
    const AudioClip* c = clip.Get();
    if (!c)
    {
        Log::Warning("[audio] PlayOneShot on '" + name() + "' was called with a null clip");
        return;
    }
    Voice v;
    v.id = NewVoiceId();
    v.clip = c->pcm();
    v.volumeScale = std::max(0.0f, volumeScale);
    m_OneShots.push_back(std::move(v));
}

bool AudioSource::isPlaying() const
{
    return !m_Paused && (m_MainActive || !m_OneShots.empty());
}

float AudioSource::time() const
{
    return m_MainActive ? static_cast<float>(m_Main.position) : 0.0f;
}

void AudioSource::SetTime(float seconds)
{
    const AudioClip* clip = m_Clip.Get();
    // While playing, the limit comes from the voice's own PCM, otherwise from the assigned clip.
    // With neither it is 0, so a seek made before a clip is set is lost.
    const double length = m_MainActive && m_Main.clip ? m_Main.clip->length() : clip ? clip->length() : 0.0;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    if (!m_MainActive)
    {
        m_StartAt = std::min<double>(seconds, length);
        return;
    }
    m_Main.position = std::min<double>(seconds, length);
    m_Main.id = NewVoiceId(); // the device restarts the voice at the new place
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::SetPitch(float pitch)
{
    m_Pitch = std::isfinite(pitch) ? std::clamp(pitch, -3.0f, 3.0f) : 1.0f;
}

void AudioSource::OnEnable()
{
    Register();
    if (m_PlayOnAwake && m_Clip)
        Play();
}

void AudioSource::OnDisable()
{
    // Disabling forgets the position and the one-shots; enabling again starts afresh, and only
    // with m_PlayOnAwake and a clip.
    Stop();
    Unregister();
}

void AudioSource::OnDestroy()
{
    Unregister();
}

void AudioSource::Register()
{
    if (m_Registered)
        return;
    // Bind comes first so that the system knows its world, and has tried to open a device, before
    // it holds a source.
    world().System<AudioSystem>().Bind(world()).Register(*this);
    m_Registered = true;
}

void AudioSource::Unregister()
{
    if (!m_Registered)
        return;
    if (auto* system = world().FindSystem<AudioSystem>())
        system->Unregister(*this);
    m_Registered = false;
}

bool AudioSource::AdvanceVoice(Voice& voice, double seconds, float pitch, bool loop)
{
    if (voice.delay > 0)
    {
        voice.delay -= seconds;
        if (voice.delay > 0)
            return true;
        // A delay of 0.010 s in a 0.016 s frame goes to -0.006, so the clip gets the remaining
        // 0.006 s. Pitch doesn't scale the delay.
        seconds = -voice.delay; // the rest of the frame after the delay ran out
        voice.delay = 0;
    }
    const double length = voice.clip ? voice.clip->length() : 0.0;
    voice.position += seconds * pitch;
    if (voice.position >= length || voice.position < 0)
    {
        // An empty clip ends even when looping, as fmod by a zero length gives NaN.
        if (!loop || length <= 0)
            return false;
        // fmod keeps the sign, so reverse playback needs the added length: in a 2 s clip 2.1 wraps
        // to 0.1 and -0.3 to 1.7.
        voice.position = std::fmod(voice.position, length);
        if (voice.position < 0)
            voice.position += length;
    }
    return true;
}

void AudioSource::Advance(float unscaledSeconds)
{
    if (m_Paused || unscaledSeconds <= 0)
        return;
    if (m_MainActive && !AdvanceVoice(m_Main, unscaledSeconds, m_Pitch, m_Loop))
    {
        m_MainActive = false;
        m_Main = {};
    }
    std::erase_if(m_OneShots, [&](Voice& v) { return !AdvanceVoice(v, unscaledSeconds, m_Pitch, false); });
}

void AudioSource::CollectVoices(const AudioMixer& mixer, std::vector<Audio::VoiceState>& out)
{
    if (!m_OutputAudioMixerGroup.empty() && !mixer.HasGroup(m_OutputAudioMixerGroup) && !m_WarnedGroup)
    {
        m_WarnedGroup = true;
        Log::Warning("[audio] '" + name() + "' plays into unknown mixer group '" + m_OutputAudioMixerGroup +
                     "'; using the root group");
    }
    // Mute gives zero gain instead of leaving voices out, so they keep their place and are heard
    // again from there.
    const float gain = m_Mute ? 0.0f : m_Volume * mixer.GroupGain(m_OutputAudioMixerGroup);
    auto add = [&](const Voice& v, bool loop)
    {
        // A waiting voice is not published; its first record then already holds the position after
        // the delay.
        if (v.delay > 0 || !v.clip)
            return;
        Audio::VoiceState s;
        s.id = v.id;
        s.clip = v.clip;
        s.position = v.position;
        s.gain = gain * v.volumeScale;
        s.pitch = m_Pitch;
        s.loop = loop;
        // Paused voices stay in the list, since a Mixdown drops whatever is no longer listed along
        // with its read position.
        s.paused = m_Paused;
        out.push_back(std::move(s));
    };
    if (m_MainActive)
        add(m_Main, m_Loop);
    for (const Voice& v : m_OneShots)
        add(v, false);
}
} // namespace Engine
