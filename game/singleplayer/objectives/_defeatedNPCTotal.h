#pragma once
// Counts destroyed target NPCs, the mission's target among them.
#include "singleplayer/TargetNpc.h"
#include "singleplayer/objectives/_defeatedEnemiesTotal.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _defeatedNPCTotal : public _defeatedEnemiesTotal<Vostrel::SinglePlayer::TargetNpc>
{
public:
    static void Reflect(Engine::Fields<_defeatedNPCTotal>& f)
    {
        f.Base<_defeatedEnemiesTotal<Vostrel::SinglePlayer::TargetNpc>>();
    }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
