/*
 * Plays one named clip at a time by writing interpolated keyframe values into transforms and
 * widgets. Play selects a clip and applies its first pose; Update then feeds frame time to
 * Advance, which moves m_Time, samples the tracks and fires the events the step passed over. Event
 * handlers may call Play in the middle of a step, so m_Generation counts the starts and lets the
 * interrupted step give up without overwriting the new clip's state.
 */
#include "ui/UIAnimator.h"

#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/UIEvent.h"

#include <algorithm>

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::UIAnimator, "UIAnimator");
ENGINE_REGISTER_UI_METHOD(Engine::UI::UIAnimator, Play);
ENGINE_REGISTER_UI_METHOD(Engine::UI::UIAnimator, Stop);

glm::vec4 UIAnimationTrack::Sample(float time) const
{
    if (m_Keys.empty())
        return glm::vec4(0.0f);
    if (time <= m_Keys.front().m_Time)
        return m_Keys.front().m_Value;
    // Keys must be in ascending time order. With keys at 0, 1, 1 and 2 the value jumps at 1: just
    // before, it nears the second key, and at 1 it is the third's.
    for (size_t i = 0; i + 1 < m_Keys.size(); ++i)
    {
        const UIKeyframe& a = m_Keys[i];
        const UIKeyframe& b = m_Keys[i + 1];
        if (time < b.m_Time)
        {
            float t = b.m_Time > a.m_Time ? (time - a.m_Time) / (b.m_Time - a.m_Time) : 1.0f;
            // Smoothstep: t = 0.25 becomes 0.0625 * 2.5 = 0.156, with zero slope at both keys.
            if (m_Smooth)
                t = t * t * (3 - 2 * t);
            return a.m_Value + (b.m_Value - a.m_Value) * t;
        }
    }
    return m_Keys.back().m_Value;
}

const UIAnimationClip* UIAnimator::Find(const std::string& name) const
{
    for (const UIAnimationClip& c : m_Clips)
        if (c.m_Name == name)
            return &c;
    return nullptr;
}

bool UIAnimator::HasClip(const std::string& name) const
{
    return Find(name) != nullptr;
}

void UIAnimator::Play(const std::string& clipName)
{
    const UIAnimationClip* clip = Find(clipName);
    if (!clip)
    {
        Log::Warning("[ui] animator on \"" + name() + "\" has no clip \"" + clipName + "\"");
        return;
    }
    ++m_Generation;
    m_Current = clipName;
    m_Time = 0;
    m_Playing = true;
    // Shows the first pose at once; events at time 0 wait for the next Advance.
    Sample(*clip, 0);
}

void UIAnimator::Stop()
{
    m_Playing = false;
}

void UIAnimator::OnEnable()
{
    if (!m_DefaultClip.empty())
        Play(m_DefaultClip);
}

void UIAnimator::Update()
{
    const Clock& clock = world().clock();
    Advance(m_UpdateMode == AnimatorUpdateMode::UnscaledTime ? clock.unscaledDeltaTime : clock.deltaTime);
}

bool UIAnimator::FireEvents(const UIAnimationClip& clip, float from, float to, bool includeEnd)
{
    const unsigned generation = m_Generation;
    // Copy: a handler may replace the clips.
    const std::vector<UIAnimationEvent> events = clip.m_Events;
    const std::string clipName = clip.m_Name;
    for (const UIAnimationEvent& e : events)
    {
        // The half-open range makes an event on the boundary of two steps fire once, in the later
        // step. includeEnd adds the end itself for a clip's final step, which has no later one.
        // Events fire in list order, not sorted by time.
        const bool inside = e.m_Time >= from && (e.m_Time < to || (includeEnd && e.m_Time <= to));
        if (!inside)
            continue;
        UIMethodRegistry::Instance().SendMessage(gameObject(), e.m_Function);
        animationEvent.Invoke(e.m_Function);
        if (generation != m_Generation || isDestroyed())
            return false;
    }
    return true;
}

void UIAnimator::Advance(float dt)
{
    if (!m_Playing)
        return;
    const UIAnimationClip* clip = Find(m_Current);
    if (!clip)
    {
        m_Playing = false;
        return;
    }
    const float length = std::max(clip->m_Length, 0.0f);
    const float from = m_Time;
    float to = m_Time + dt * m_Speed;
    const unsigned generation = m_Generation;
    // A looping clip of zero length takes the path below, since subtracting 0 would never end the
    // while loop.
    if (clip->m_Loop && length > 0)
    {
        // Each pass finishes one lap, so a long step still covers them all: with length 1, m_Time
        // 0.9 and to 2.3, the ranges are [0.9, 1), [0, 1) and [0, 0.3), ending at 0.3.
        while (to >= length)
        {
            if (!FireEvents(*clip, m_Time, length, false))
                return;
            to -= length;
            m_Time = 0;
        }
        if (!FireEvents(*clip, m_Time, to, false))
            return;
        m_Time = to;
        Sample(*clip, m_Time);
        return;
    }
    const bool finished = to >= length;
    to = std::min(to, length);
    // Pose and time are set before the events, so handlers see this step's state and a Play from
    // one is not overwritten.
    Sample(*clip, to);
    m_Time = to;
    if (!FireEvents(*clip, from, to, finished))
        return;
    if (finished && generation == m_Generation)
    {
        // Cleared before the listeners run, so one that calls Play leaves the animator playing.
        m_Playing = false;
        clipFinished.Invoke(m_Current);
    }
}

void UIAnimator::Sample(const UIAnimationClip& clip, float time)
{
    for (const UIAnimationTrack& track : clip.m_Tracks)
    {
        Transform* target = track.m_Path.empty() ? &transform() : transform().Find(track.m_Path);
        if (!target)
            continue;
        GameObject& go = target->gameObject();
        const glm::vec4 v = track.Sample(time);
        switch (track.m_Property)
        {
        case AnimatedProperty::AnchoredPosition:
            if (RectTransform* rt = go.GetComponent<RectTransform>())
                rt->SetAnchoredPosition({v.x, v.y});
            break;
        case AnimatedProperty::Scale:
            target->SetLocalScale({v.x, v.y, v.z});
            break;
        case AnimatedProperty::Alpha:
            if (CanvasGroup* g = go.GetComponent<CanvasGroup>())
                g->SetAlpha(v.x);
            break;
        case AnimatedProperty::Color:
            if (Graphic* g = go.GetComponent<Graphic>())
                g->SetColor({v.x, v.y, v.z, v.w});
            break;
        case AnimatedProperty::SizeDelta:
            if (RectTransform* rt = go.GetComponent<RectTransform>())
                rt->SetSizeDelta({v.x, v.y});
            break;
        case AnimatedProperty::Rotation:
            target->SetLocalEulerAngles({0, 0, v.x});
            break;
        case AnimatedProperty::Active:
            // An Active track aimed at the animator's own object is ignored, so a clip can't
            // switch off its player this way.
            if (&go != &gameObject())
                go.SetActive(v.x > 0.5f);
            break;
        case AnimatedProperty::FillAmount:
            if (Image* img = go.GetComponent<Image>())
                img->SetFillAmount(v.x);
            break;
        }
    }
}
} // namespace Engine::UI
