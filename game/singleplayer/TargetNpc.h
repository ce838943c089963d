#pragma once
// An NPC that may be the mission's target, the one the objectives watch.
#include "singleplayer/Npc.h"

namespace Vostrel::SinglePlayer
{
class TargetNpc : public Npc
{
public:
    bool m_IsPrimaryObjective = false;

    static void Reflect(Engine::Fields<TargetNpc>& f)
    {
        f.Base<Npc>().Field("m_IsPrimaryObjective", &TargetNpc::m_IsPrimaryObjective);
    }

    bool isPrimaryObjective() const { return m_IsPrimaryObjective; }
};
} // namespace Vostrel::SinglePlayer
