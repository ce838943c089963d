#pragma once
// Named animation clips that drive, over time, a transform (localPosition / localScale /
// localEulerAngles .x .y .z), a light (intensity, range, spotAngle, color.r/g/b/a), a
// renderer's own material copy (material._Color.r, material._OutlineWidth) or any float
// field of a registered component (by its authored name, e.g. m_Speed). Objects are
// found by path below the player ("" is its own object).
//
//   {"type": "AnimationPlayer", "m_Clips": [{"m_Name": "Drop", "m_Length": 1.5, "m_Loop": false,
//     "m_Curves": [{"m_Path": "Box", "m_Component": "Transform", "m_Property": "localPosition.y",
//                   "m_Curve": {"keys": [[0, 10, 0, 0], [1.5, 0, 0, 0]]}}],
//     "m_Events": [{"time": 1.5, "name": "Landed"}]}]}
#include "core/AnimationCurve.h"
#include "core/Event.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"

#include <string>
#include <vector>

namespace Engine
{
struct AnimationBinding
{
    std::string m_Path;      // object below the player
    std::string m_Component; // "Transform", "Light", "MeshRenderer", or a registered component name
    std::string m_Property;
    AnimationCurve m_Curve;
    static void Reflect(Fields<AnimationBinding>& f);
};

struct AnimationEventKey
{
    float time = 0.0f;
    std::string name;
    static void Reflect(Fields<AnimationEventKey>& f);
};

struct AnimationClip
{
    std::string m_Name;
    float m_Length = 0.0f; // 0: the last key's time
    bool m_Loop = false;
    std::vector<AnimationBinding> m_Curves;
    std::vector<AnimationEventKey> m_Events;

    float length() const;
    static void Reflect(Fields<AnimationClip>& f);
};

class AnimationPlayer final : public Behaviour
{
public:
    // Starts a clip at a fraction of its length (0..1). False, with a warning, for an unknown name.
    bool Play(const std::string& name, float normalizedTime = 0.0f);
    bool Play(); // the default clip (m_DefaultClip, else the first)
    void Stop();
    bool isPlaying() const { return m_Playing; }
    bool IsPlaying(const std::string& name) const { return m_Playing && m_Current == name; }
    const std::string& currentClip() const { return m_Current; }
    float time() const { return m_ClipTime; }
    float normalizedTime() const;
    const AnimationClip* GetClip(const std::string& name) const;
    void AddClip(AnimationClip clip); // replaces a clip of the same name
    // Applies the current clip at its current time.
    void Sample();
    void Advance(float seconds);

    Event<const std::string&> clipEnded;      // clip name; non-looping clips, once at their end
    Event<const std::string&> animationEvent; // event name, as the playhead passes it

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Reflect(Fields<AnimationPlayer>& f);

    std::vector<AnimationClip> m_Clips;
    std::string m_DefaultClip;
    bool m_PlayAutomatically = true;
    bool m_UseUnscaledTime = false;

private:
    void Apply(const AnimationClip& clip, float t);
    void FireEvents(const AnimationClip& clip, float from, float to);

    std::string m_Current;
    float m_ClipTime = 0.0f;
    bool m_Playing = false;
    bool m_FreshStart = false;
    bool m_AutoPlayed = false;
    std::vector<std::string> m_Warned;
};
} // namespace Engine
