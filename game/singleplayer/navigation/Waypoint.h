#pragma once
// A marker on an authored route (its object carries a trigger collider): any navigator that
// touches it is sent on to the next marker, or stopped at the last one.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <vector>

namespace Vostrel::Rules::SinglePlayer
{
class Waypoint : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> m_NextWaypoint; // empty at the end of a route

    static void Reflect(Engine::Fields<Waypoint>& f) { f.Field("m_NextWaypoint", &Waypoint::m_NextWaypoint); }

    // Every live waypoint, in registration order.
    static const std::vector<Engine::Ref<Waypoint>>& s_Waypoints() { return s_waypoints; }

protected:
    void Awake() override { s_waypoints.emplace_back(this); }
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    static inline std::vector<Engine::Ref<Waypoint>> s_waypoints;
};
} // namespace Vostrel::Rules::SinglePlayer
