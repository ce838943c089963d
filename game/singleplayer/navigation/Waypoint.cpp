/*
 * Keeps the shared waypoint list free of dead entries and passes navigators along the route. Awake
 * adds each waypoint to that list, and Navigator searches it for its starting point.
 */
#include "singleplayer/navigation/Waypoint.h"

#include "physics/Collider.h"
#include "scene/ComponentRegistry.h"
#include "singleplayer/navigation/Navigator.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::Waypoint, "Waypoint");

namespace Vostrel::Rules::SinglePlayer
{
void Waypoint::OnDestroy()
{
    // Entries whose waypoint is gone go with it.
    std::erase_if(s_waypoints, [this](const Engine::Ref<Waypoint>& w) { return !w || w.Get() == this; });
}

void Waypoint::OnTriggerEnter(Engine::Collider& other)
{
    auto* navigator = other.gameObject().GetComponent<Navigator>();
    if (!navigator)
        return;
    // The link alone decides the route, so a waypoint that links back to an earlier one makes a
    // loop.
    if (m_NextWaypoint)
        navigator->SetTarget(&m_NextWaypoint->transform());
    else
        navigator->SetComplete();
}
} // namespace Vostrel::Rules::SinglePlayer
