/*
 * Picks Npc itself as the counted kind, so the inherited DestroyNpc filters nothing out.
 */
#pragma once
// Counts every destroyed NPC, crates included.
#include "singleplayer/Npc.h"
#include "singleplayer/objectives/_defeatedEnemiesTotal.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _destroyEnemies : public _defeatedEnemiesTotal<Vostrel::SinglePlayer::Npc>
{
public:
    static void Reflect(Engine::Fields<_destroyEnemies>& f)
    {
        // Names the base alone, as this class adds no fields.
        f.Base<_defeatedEnemiesTotal<Vostrel::SinglePlayer::Npc>>();
    }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
