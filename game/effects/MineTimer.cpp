/*
 * Restarts the object's animation clip at a random phase, once, when the object starts.
 */
#include "effects/MineTimer.h"

#include "core/Random.h"
#include "render/AnimationPlayer.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Effects::MineTimer, "MineTimer");

namespace Vostrel::Effects
{
void MineTimer::Start()
{
    auto* animator = GetComponent<Engine::AnimationPlayer>();
    if (!animator)
        return;
    // Prefers the clip already playing, then the default clip, then the first in the list; with
    // none of them, nothing is played.
    std::string clip = animator->currentClip();
    if (clip.empty())
        clip = !animator->m_DefaultClip.empty() ? animator->m_DefaultClip
               : !animator->m_Clips.empty()     ? animator->m_Clips.front().m_Name
                                                : std::string();
    if (!clip.empty())
        animator->Play(clip, Engine::Random::Value());
}
} // namespace Vostrel::Effects
