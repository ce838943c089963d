/*
 * Counts the collectibles that tanks enter, and words its text from the goal rather than from the
 * progress so far.
 */
#include "singleplayer/objectives/_Collector.h"

#include "core/Format.h"
#include "scene/ComponentRegistry.h"
#include "singleplayer/Collectible.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::Objectives::_Collector, "_Collector");

namespace Vostrel::Rules::SinglePlayer::Objectives
{
std::string _Collector::objectiveDescription() const
{
    return Engine::Format(m_collectedNumber < 2 ? "Collect {0} Canteen" : "Collect {0} Canteens",
                          m_collectedNumber);
}

void _Collector::EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone& zone)
{
    // Collectibles come in as target zones; ordinary zones and objects other than tanks leave the
    // count alone.
    if (!IsTank(obj) || !dynamic_cast<Vostrel::SinglePlayer::Collectible*>(&zone))
        return;
    ++m_Collected;
    if (m_Collected >= m_collectedNumber)
        Achieved();
}
} // namespace Vostrel::Rules::SinglePlayer::Objectives
