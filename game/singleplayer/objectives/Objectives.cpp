// The objectives whose behaviour fits in their headers, registered by name; and the two
// whose steps need the NPC and zone classes.
#include "scene/ComponentRegistry.h"
#include "singleplayer/Collectible.h"
#include "singleplayer/objectives/_destroyEnemies.h"
#include "singleplayer/objectives/_destroyEnemiesGroup.h"
#include "singleplayer/objectives/_destroyTheGuardians.h"
#include "singleplayer/objectives/_failTimeGame.h"
#include "singleplayer/objectives/_gotoAZone.h"
#include "singleplayer/objectives/_protectTeamUntilTargetDies.h"
#include "singleplayer/objectives/_successTimeGame.h"
#include "singleplayer/objectives/_teamProtector.h"

namespace Objectives = Vostrel::Rules::SinglePlayer::Objectives;
ENGINE_REGISTER_COMPONENT(Objectives::_defeatedNPCTotal, "_defeatedNPCTotal");
ENGINE_REGISTER_COMPONENT(Objectives::_destroyEnemies, "_destroyEnemies");
ENGINE_REGISTER_COMPONENT(Objectives::_destroyEnemiesGroup, "_destroyEnemiesGroup");
ENGINE_REGISTER_COMPONENT(Objectives::_targetElimination, "_targetElimination");
ENGINE_REGISTER_COMPONENT(Objectives::_destroyTheGuardians, "_destroyTheGuardians");
ENGINE_REGISTER_COMPONENT(Objectives::_teamProtector, "_teamProtector");
ENGINE_REGISTER_COMPONENT(Objectives::_protectTeamUntilTargetDies, "_protectTeamUntilTargetDies");
ENGINE_REGISTER_COMPONENT(Objectives::_gotoAZone, "_gotoAZone");
// TimedObjective is not registered itself: its TimeUp is pure virtual, so it cannot be
// instantiated.
ENGINE_REGISTER_COMPONENT(Objectives::_failTimeGame, "_failTimeGame");
ENGINE_REGISTER_COMPONENT(Objectives::_successTimeGame, "_successTimeGame");

namespace Vostrel::Rules::SinglePlayer::Objectives
{
// Achieved by the death of the mission's target, provided that no other TargetNpc died before it.
// The order matters: if a protected one dies first, m_FailedObjective is set and the target's
// later death no longer counts; if the target dies first, Achieved has already been called.
void _protectTeamUntilTargetDies::DestroyNpc(Vostrel::SinglePlayer::Npc& npc)
{
    // Plain NPCs are neither the team nor the target, so their loss changes nothing.
    if (!dynamic_cast<Vostrel::SinglePlayer::TargetNpc*>(&npc))
        return;
    if (!IsTarget(npc))
        m_FailedObjective = true;
    else if (!m_FailedObjective)
        Achieved();
}

void _gotoAZone::EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone& zone)
{
    // Collectibles arrive through this same call as zones, so without the second test picking one
    // up would count as reaching the location. _Collector makes the opposite test.
    if (IsTank(obj) && !dynamic_cast<Vostrel::SinglePlayer::Collectible*>(&zone))
        Achieved();
}
} // namespace Vostrel::Rules::SinglePlayer::Objectives
