#pragma once
// Plays clips: one main clip (Play, PlayDelayed, Stop, Pause, loop, seek) plus any
// number of overlapping one-shots. Playback state and timing live here and advance
// with the frame's unscaled time times the pitch, so they are the same with or
// without a sound device; the device (when open) follows them.
//
// Scene form: {"type": "AudioSource", "m_Clip": {"asset": "sounds/MusicMenu"},
//   "m_OutputAudioMixerGroup": "Music", "m_PlayOnAwake": true, "m_Loop": true,
//   "m_Volume": 1, "m_Pitch": 1, "m_Mute": false}
#include "audio/AudioClip.h"
#include "audio/Mixdown.h"
#include "scene/Behaviour.h"
#include "scene/RefFields.h"

#include <string>
#include <vector>

namespace Engine
{
class AudioMixer;

class AudioSource : public Behaviour
{
public:
    Ref<AudioClip> clip() const { return m_Clip; }
    // A different clip stops the main clip (one-shots play on).
    void SetClip(Ref<AudioClip> clip);

    // Main clip from the start (also after Pause; UnPause resumes instead).
    void Play();
    // Starts after `delaySeconds` of unscaled time; isPlaying is true while waiting.
    void PlayDelayed(float delaySeconds);
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever this source plays, at volume x volumeScale.
    void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);

    // True while the main clip (or a pending delayed start) or a one-shot plays, unless paused.
    bool isPlaying() const;
    bool isPaused() const { return m_Paused; }
    // The main clip's playhead in clip seconds; 0 when stopped.
    float time() const;
    // Seeks while playing; before Play, sets where the next Play starts.
    void SetTime(float seconds);

    float volume() const { return m_Volume; }
    void SetVolume(float volume); // 0..1
    float pitch() const { return m_Pitch; }
    void SetPitch(float pitch); // -3..3; 2 plays twice as fast
    bool loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool mute() const { return m_Mute; }
    void SetMute(bool mute) { m_Mute = mute; }
    bool playOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    const std::string& outputAudioMixerGroup() const { return m_OutputAudioMixerGroup; }
    void SetOutputAudioMixerGroup(std::string group) { m_OutputAudioMixerGroup = std::move(group); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by AudioSystem once per frame.
    void Advance(float unscaledSeconds);
    void CollectVoices(const AudioMixer& mixer, std::vector<Audio::VoiceState>& out);

    static void Reflect(Fields<AudioSource>& f)
    {
        f.Field("m_Clip", &AudioSource::m_Clip)
            .Field("m_OutputAudioMixerGroup", &AudioSource::m_OutputAudioMixerGroup)
            .Field("m_Mute", &AudioSource::m_Mute)
            .Field("m_PlayOnAwake", &AudioSource::m_PlayOnAwake)
            .Field("m_Loop", &AudioSource::m_Loop)
            .Field("m_Volume", &AudioSource::m_Volume)
            .Field("m_Pitch", &AudioSource::m_Pitch);
    }

    Ref<AudioClip> m_Clip;
    std::string m_OutputAudioMixerGroup; // "Master", "Music", "SFX"; empty means the root group
    bool m_Mute = false;
    bool m_PlayOnAwake = true; // play the clip whenever the source becomes enabled
    bool m_Loop = false;
    float m_Volume = 1;
    float m_Pitch = 1;

private:
    struct Voice
    {
        uint64_t id = 0;
        std::shared_ptr<const Audio::ClipData> clip;
        double position = 0; // clip seconds
        double delay = 0;    // unscaled seconds before it starts
        float volumeScale = 1;
    };
    bool CanPlay(const char* what) const;
    static bool AdvanceVoice(Voice& voice, double seconds, float pitch, bool loop); // false when it ended
    void Register();
    void Unregister();

    Voice m_Main;
    bool m_MainActive = false;
    double m_StartAt = 0; // set by SetTime while stopped
    std::vector<Voice> m_OneShots;
    bool m_Paused = false;
    bool m_Registered = false;
    bool m_WarnedGroup = false;
};
} // namespace Engine
