/*
 * Moves a playhead through keyframed clips and writes the sampled values into transforms, lights,
 * materials and component fields at or below one object. Play picks a clip by name, poses it at
 * once and marks a fresh start; Update then feeds frame time to Advance, which moves m_ClipTime,
 * fires the events passed and calls Apply. The current clip is held by name in m_Current and
 * looked up again on the next step, so a clip replaced under the same name is picked up there.
 */
#include "render/AnimationPlayer.h"

#include "core/CurveFields.h"
#include "core/Log.h"
#include "render/Light.h"
#include "render/Renderer.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <typeindex>

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::AnimationPlayer, "AnimationPlayer");

void AnimationBinding::Reflect(Fields<AnimationBinding>& f)
{
    f.Field("m_Path", &AnimationBinding::m_Path)
        .Field("m_Component", &AnimationBinding::m_Component)
        .Field("m_Property", &AnimationBinding::m_Property)
        .Field("m_Curve", &AnimationBinding::m_Curve);
}

void AnimationEventKey::Reflect(Fields<AnimationEventKey>& f)
{
    f.Field("time", &AnimationEventKey::time).Field("name", &AnimationEventKey::name);
}

void AnimationClip::Reflect(Fields<AnimationClip>& f)
{
    f.Field("m_Name", &AnimationClip::m_Name)
        .Field("m_Length", &AnimationClip::m_Length)
        .Field("m_Loop", &AnimationClip::m_Loop)
        .Field("m_Curves", &AnimationClip::m_Curves)
        .Field("m_Events", &AnimationClip::m_Events);
}

// Run state such as m_Current, m_ClipTime and m_Playing is not listed here, so the description
// carries settings but no playback position.
void AnimationPlayer::Reflect(Fields<AnimationPlayer>& f)
{
    f.Field("m_Clips", &AnimationPlayer::m_Clips)
        .Field("m_DefaultClip", &AnimationPlayer::m_DefaultClip)
        .Field("m_PlayAutomatically", &AnimationPlayer::m_PlayAutomatically)
        .Field("m_UseUnscaledTime", &AnimationPlayer::m_UseUnscaledTime);
}

float AnimationClip::length() const
{
    // A zero or negative m_Length counts as unset. The length is then the latest curve key or
    // event: curves ending at 1.2 with an event at 1.5 give 1.5, and a clip with neither gives 0.
    if (m_Length > 0)
        return m_Length;
    float last = 0.0f;
    // Taking back() as the last key relies on the keys being in time order; curves without keys
    // are skipped because back() needs an element.
    for (const auto& b : m_Curves)
        if (!b.m_Curve.keys().empty())
            last = std::max(last, b.m_Curve.keys().back().time);
    for (const auto& e : m_Events)
        last = std::max(last, e.time);
    return last;
}

// The first match wins. The pointer refers into m_Clips, so it must not be kept across a change to
// that vector.
const AnimationClip* AnimationPlayer::GetClip(const std::string& name) const
{
    for (const auto& c : m_Clips)
        if (c.m_Name == name)
            return &c;
    return nullptr;
}

void AnimationPlayer::AddClip(AnimationClip clip)
{
    // Replacing in place keeps the clip's position, which matters because Play() without a default
    // clip starts the front one.
    for (auto& c : m_Clips)
        if (c.m_Name == clip.m_Name)
        {
            c = std::move(clip);
            return;
        }
    m_Clips.push_back(std::move(clip));
}

bool AnimationPlayer::Play(const std::string& name, float normalizedTime)
{
    // An unknown name leaves the clip that is playing untouched, since no state changes before
    // this check has passed.
    const AnimationClip* clip = GetClip(name);
    if (!clip)
    {
        Log::Warning("[render] animation clip '" + name + "' not found on '" + gameObject().name() + "'");
        return false;
    }
    m_Current = name;
    // The fraction is clamped before scaling: 0.5 in a 1.5 second clip starts at 0.75, and 2.0
    // starts at the end.
    m_ClipTime = std::clamp(normalizedTime, 0.0f, 1.0f) * clip->length();
    m_Playing = true;
    // Play itself fires no events. This flag makes the next Advance include those lying exactly at
    // the start time.
    m_FreshStart = true;
    Apply(*clip, m_ClipTime);
    return true;
}

bool AnimationPlayer::Play()
{
    // A default name that matches no clip fails with a warning; it does not fall back to the first
    // clip.
    if (!m_DefaultClip.empty())
        return Play(m_DefaultClip);
    if (m_Clips.empty())
        return false;
    return Play(m_Clips.front().m_Name);
}

// Leaves m_Current and m_ClipTime alone, so the pose stays and Sample still works. Playing on from
// here takes a Play call with the wanted fraction.
void AnimationPlayer::Stop()
{
    m_Playing = false;
}

float AnimationPlayer::normalizedTime() const
{
    const AnimationClip* clip = GetClip(m_Current);
    float length = clip ? clip->length() : 0.0f;
    // A missing clip or one of zero length reports 0 instead of dividing by zero.
    return length > 0 ? m_ClipTime / length : 0.0f;
}

void AnimationPlayer::Awake()
{
    // Started here so other components see the current clip on their first frame.
    if (m_PlayAutomatically && !m_Playing)
        m_AutoPlayed = Play();
}

// m_AutoPlayed keeps a clip that already started in Awake, and was stopped since, from starting a
// second time.
void AnimationPlayer::Start()
{
    // Clips added in code after AddComponent start here.
    if (m_PlayAutomatically && !m_Playing && !m_AutoPlayed && !m_Clips.empty())
        m_AutoPlayed = Play();
}

void AnimationPlayer::Update()
{
    Advance(m_UseUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// Reapplies the pose without moving the playhead or firing events, and works while stopped. Does
// nothing if the current name matches no clip.
void AnimationPlayer::Sample()
{
    if (const AnimationClip* clip = GetClip(m_Current))
        Apply(*clip, m_ClipTime);
}

// Moves the playhead by dt. A negative step is ignored, while a zero step still fires events at
// the start of a fresh play.
void AnimationPlayer::Advance(float dt)
{
    if (!m_Playing || dt < 0)
        return;
    const AnimationClip* clip = GetClip(m_Current);
    if (!clip)
    {
        m_Playing = false;
        return;
    }
    std::string name = m_Current; // handlers may start another clip
    float length = clip->length();
    // Events at the very start of a play fire on its first step.
    float from = m_FreshStart ? m_ClipTime - 1e-6f : m_ClipTime;
    m_FreshStart = false;
    float to = m_ClipTime + dt;
    // The length test keeps the loop below finite. A looping clip of zero length takes the
    // non-looping path and ends on its first step.
    if (clip->m_Loop && length > 0)
    {
        // Each pass finishes one lap, so a long step fires the events of every lap it crosses.
        // With length 1, a playhead at 0.9 and dt 0.3, this fires the events after 0.9 up to 1.0,
        // then those from 0 to 0.2.
        while (to >= length)
        {
            FireEvents(*clip, from, length);
            to -= length;
            // Just below zero, because FireEvents excludes its lower bound and would otherwise
            // skip an event at time 0 after the wrap.
            from = -1e-6f;
        }
        FireEvents(*clip, from, to);
        m_ClipTime = to;
        Apply(*clip, m_ClipTime);
        return;
    }
    if (to >= length)
    {
        // The final time and pose are set before the events fire, so handlers see the finished
        // state and the test below can tell whether one of them moved the playhead.
        m_ClipTime = length;
        Apply(*clip, length);
        FireEvents(*clip, from, length + 1e-6f);
        // If a handler started another clip, or restarted this one from an earlier time, the new
        // play goes on and no end is reported.
        if (m_Current == name && m_ClipTime == length)
        {
            // Cleared before clipEnded, so a handler that calls Play leaves the player running.
            m_Playing = false;
            clipEnded(name);
        }
        return;
    }
    FireEvents(*clip, from, to);
    m_ClipTime = to;
    Apply(*clip, m_ClipTime);
}

// The range excludes from and includes to, so steps that meet at a time fire its event once: for
// an event at 0.5, the step 0.4 to 0.5 fires it and 0.5 to 0.6 does not. Events due in one step
// fire in list order, not sorted by time.
void AnimationPlayer::FireEvents(const AnimationClip& clip, float from, float to)
{
    // Names are copied before any handler runs, so a handler may change the clip's event list
    // without disturbing the iteration.
    std::vector<std::string> due;
    for (const auto& e : clip.m_Events)
        if (e.time > from && e.time <= to)
            due.push_back(e.name);
    for (const auto& name : due)
        animationEvent(name);
}

namespace
{
// Maps a one-letter suffix to a channel index, or -1 if there is no dot or not exactly one
// character after it. "localPosition.y" has its dot at 13 and size 15, so it passes and gives 1.
int Axis(const std::string& property, size_t dot)
{
    if (dot == std::string::npos || dot + 2 != property.size())
        return -1;
    switch (property[dot + 1])
    {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'a':
    case 'w':
        return 3;
    }
    return -1;
}

// Any index other than 0, 1 or 2 lands on alpha, so callers must reject -1 from Axis first.
float& Channel(Color& c, int axis)
{
    return axis == 0 ? c.r : axis == 1 ? c.g : axis == 2 ? c.b : c.a;
}
} // namespace

// Writes the clip's values at time t. A binding that can't be resolved is warned about and
// skipped, and the remaining ones still apply.
void AnimationPlayer::Apply(const AnimationClip& clip, float t)
{
    // Transform channels are gathered so a rotation is built from all three angles at once.
    struct Pending
    {
        glm::vec3 position, scale, euler;
        bool hasPosition = false, hasScale = false, hasEuler = false;
    };
    std::map<Transform*, Pending> transforms;
    auto warnOnce = [this](const std::string& text)
    {
        // The message text is the key and m_Warned outlives the call, so a bad binding does not
        // log again on every frame.
        if (std::find(m_Warned.begin(), m_Warned.end(), text) != m_Warned.end())
            return;
        m_Warned.push_back(text);
        Log::Warning("[render] animation on '" + gameObject().name() + "': " + text);
    };

    for (const AnimationBinding& b : clip.m_Curves)
    {
        Transform* target = b.m_Path.empty() ? &transform() : transform().Find(b.m_Path);
        if (!target)
        {
            warnOnce("no object '" + b.m_Path + "' for clip '" + clip.m_Name + "'");
            continue;
        }
        float value = b.m_Curve.Evaluate(t);
        const std::string& prop = b.m_Property;
        size_t dot = prop.rfind('.');
        if (b.m_Component == "Transform")
        {
            int axis = Axis(prop, dot);
            std::string base = dot == std::string::npos ? prop : prop.substr(0, dot);
            // Axis also accepts a fourth channel, which a three-component vector has no room for.
            if (axis < 0 || axis > 2)
            {
                warnOnce("unknown transform property '" + prop + "'");
                continue;
            }
            // The entry starts from the target's current values, so an axis without a curve keeps
            // its value. Later bindings for the same target find this entry and add to it.
            Pending& p = transforms
                             .try_emplace(target, Pending{target->localPosition(), target->localScale(),
                                                          target->localEulerAngles()})
                             .first->second;
            if (base == "localPosition")
                p.position[axis] = value, p.hasPosition = true;
            else if (base == "localScale")
                p.scale[axis] = value, p.hasScale = true;
            else if (base == "localEulerAngles" || base == "localRotation")
                p.euler[axis] = value, p.hasEuler = true;
            else
                warnOnce("unknown transform property '" + prop + "'");
            continue;
        }
        if (b.m_Component == "Light")
        {
            Light* light = target->gameObject().GetComponent<Light>();
            if (!light)
            {
                warnOnce("no Light on '" + target->gameObject().name() + "'");
                continue;
            }
            if (prop == "intensity")
                light->m_Intensity = value;
            else if (prop == "range")
                light->m_Range = value;
            else if (prop == "spotAngle")
                light->m_SpotAngle = value;
            else if (prop.rfind("color.", 0) == 0 && Axis(prop, dot) >= 0)
                Channel(light->m_Color, Axis(prop, dot)) = value;
            else
                warnOnce("unknown light property '" + prop + "'");
            continue;
        }
        // Tested before the registry lookup, so this prefix selects the renderer whatever
        // component name the binding gives, apart from the two handled above.
        if (prop.rfind("material.", 0) == 0)
        {
            Renderer* renderer = target->gameObject().GetComponent<Renderer>();
            if (!renderer)
            {
                warnOnce("no renderer on '" + target->gameObject().name() + "'");
                continue;
            }
            // Drops the nine characters of "material.": "material._Color.r" leaves "_Color.r",
            // which splits into colour "_Color" and channel 0.
            std::string name = prop.substr(9);
            Material& m = renderer->material();
            size_t colorDot = name.rfind('.');
            if (colorDot != std::string::npos && Axis(name, colorDot) >= 0)
            {
                std::string colorName = name.substr(0, colorDot);
                // The colour is read, changed in one channel and written back, so the other three
                // channels survive.
                Color c = m.GetColor(colorName);
                Channel(c, Axis(name, colorDot)) = value;
                m.SetColor(colorName, c);
            }
            else
                m.SetFloat(name, value);
            continue;
        }
        // Any registered component: write the float field through its authored description.
        const ComponentType* type = ComponentRegistry::Instance().FindComponent(b.m_Component);
        if (!type || !type->read)
        {
            warnOnce("unknown component type '" + b.m_Component + "'");
            continue;
        }
        Component* component = nullptr;
        // The search does not stop at a hit, so among several matching components the last one is
        // written.
        for (const auto& c : target->gameObject().components())
            if (!c->isDestroyed() && (c->type() == type || std::type_index(typeid(*c)) == type->type))
                component = c.get();
        if (!component)
        {
            warnOnce("no " + b.m_Component + " on '" + target->gameObject().name() + "'");
            continue;
        }
        if (std::find(type->fieldNames.begin(), type->fieldNames.end(), prop) == type->fieldNames.end())
        {
            warnOnce(b.m_Component + " has no field '" + prop + "'");
            continue;
        }
        // A failing read becomes a warning, so one bad binding does not stop the rest or skip the
        // transform writes below.
        try
        {
            FieldContext ctx("animation clip '" + clip.m_Name + "'");
            type->read(*component, Json{{prop, value}}, ctx);
        }
        catch (const std::exception& e)
        {
            warnOnce(std::string("cannot animate ") + b.m_Component + "." + prop + ": " + e.what());
        }
    }
    // Vectors without an animated channel are not written back.
    for (auto& [target, p] : transforms)
    {
        if (p.hasPosition)
            target->SetLocalPosition(p.position);
        if (p.hasScale)
            target->SetLocalScale(p.scale);
        if (p.hasEuler)
            target->SetLocalEulerAngles(p.euler);
    }
}
} // namespace Engine
