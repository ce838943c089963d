#pragma once
// Named clips that tween widget properties over time, with events at set times.
// An event calls the named method (ENGINE_REGISTER_UI_METHOD) on the components of
// the animator's object and is raised as `animationEvent` for code listeners.
#include "core/Event.h"
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"

#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace Engine::UI
{
enum class AnimatedProperty : int
{
    AnchoredPosition = 0, // x, y
    Scale = 1,            // x, y, z of the local scale
    Alpha = 2,            // x: the CanvasGroup's opacity
    Color = 3,            // r, g, b, a of the Graphic
    SizeDelta = 4,        // x, y
    Rotation = 5,         // x: degrees about the screen axis
    Active = 6,           // x > 0.5: the object is active
    FillAmount = 7,       // x: the Image's fill
};

struct UIKeyframe
{
    float m_Time = 0;
    glm::vec4 m_Value{0.0f};
    static void Reflect(Fields<UIKeyframe>& f)
    {
        f.Field("m_Time", &UIKeyframe::m_Time).Field("m_Value", &UIKeyframe::m_Value);
    }
};

struct UIAnimationTrack
{
    std::string m_Path; // below the animator's object; "" is the object itself
    AnimatedProperty m_Property = AnimatedProperty::AnchoredPosition;
    std::vector<UIKeyframe> m_Keys;
    bool m_Smooth = false; // ease in and out between keys instead of linear

    glm::vec4 Sample(float time) const;
    static void Reflect(Fields<UIAnimationTrack>& f)
    {
        f.Field("m_Path", &UIAnimationTrack::m_Path)
            .Field("m_Property", &UIAnimationTrack::m_Property)
            .Field("m_Keys", &UIAnimationTrack::m_Keys)
            .Field("m_Smooth", &UIAnimationTrack::m_Smooth);
    }
};

struct UIAnimationEvent
{
    float m_Time = 0;
    std::string m_Function;
    static void Reflect(Fields<UIAnimationEvent>& f)
    {
        f.Field("m_Time", &UIAnimationEvent::m_Time).Field("m_Function", &UIAnimationEvent::m_Function);
    }
};

struct UIAnimationClip
{
    std::string m_Name;
    float m_Length = 1;
    bool m_Loop = false;
    std::vector<UIAnimationTrack> m_Tracks;
    std::vector<UIAnimationEvent> m_Events;
    static void Reflect(Fields<UIAnimationClip>& f)
    {
        f.Field("m_Name", &UIAnimationClip::m_Name)
            .Field("m_Length", &UIAnimationClip::m_Length)
            .Field("m_Loop", &UIAnimationClip::m_Loop)
            .Field("m_Tracks", &UIAnimationClip::m_Tracks)
            .Field("m_Events", &UIAnimationClip::m_Events);
    }
};

enum class AnimatorUpdateMode : int
{
    Normal = 0,       // game time (stops while paused)
    UnscaledTime = 1, // real frame time
};

class UIAnimator final : public Behaviour
{
public:
    // Starts a clip from the beginning; a missing name logs a warning and changes nothing.
    void Play(const std::string& clipName);
    void Stop();
    bool isPlaying() const { return m_Playing; }
    // The clip playing or last played ("" before any).
    const std::string& currentClip() const { return m_Current; }
    float time() const { return m_Time; }
    bool HasClip(const std::string& name) const;
    // Advances the playing clip by dt seconds (Update calls it with the frame's time).
    void Advance(float dt);

    Event<const std::string&> animationEvent; // the event's function name
    Event<const std::string&> clipFinished;   // a non-looping clip reached its end

    void OnEnable() override;
    void Update() override;

    static void Reflect(Fields<UIAnimator>& f)
    {
        f.Field("m_Clips", &UIAnimator::m_Clips)
            .Field("m_DefaultClip", &UIAnimator::m_DefaultClip)
            .Field("m_UpdateMode", &UIAnimator::m_UpdateMode)
            .Field("m_Speed", &UIAnimator::m_Speed);
    }

    std::vector<UIAnimationClip> m_Clips;
    std::string m_DefaultClip; // played when enabled
    AnimatorUpdateMode m_UpdateMode = AnimatorUpdateMode::Normal;
    float m_Speed = 1;

private:
    const UIAnimationClip* Find(const std::string& name) const;
    void Sample(const UIAnimationClip& clip, float time);
    // Fires events with from <= time < to (to inclusive at the clip's end); false if a handler changed the
    // clip.
    bool FireEvents(const UIAnimationClip& clip, float from, float to, bool includeEnd);

    std::string m_Current;
    float m_Time = 0;
    bool m_Playing = false;
    unsigned m_Generation = 0;
};
} // namespace Engine::UI
