#include "GuestRecord.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_COMPONENT(Engine::Fuzz::GuestRecord, "GuestRecord");

namespace Engine::Fuzz
{
void GuestRecord::OnHealth(int health)
{
    m_Health = std::clamp(health, 0, 1000);
}

void GuestRecord::OnTurret(float heading)
{
    // A game turns a model by it: the angle indexes a table of sixteen sectors. In a pose it
    // arrives inside one turn; a reliable update may bring any number.
    static const int sectors[16] = {};
    m_Turret = heading;
    if (std::isfinite(heading))
        hits += sectors[static_cast<int>(std::fmod(std::abs(heading), 360.0f) / 22.5f) & 15];
}

void GuestRecord::RpcHit(glm::vec3 at, float damage, std::string by)
{
    hits += static_cast<int>(by.size()) + (damage > 0 ? 1 : 0) + (at.y > 0 ? 1 : 0);
}

void GuestRecord::RpcTrail(std::vector<glm::vec3> points, Color colour)
{
    m_Waypoints = std::move(points);
    m_Colour = colour;
}

void GuestRecord::RpcVanish()
{
    world().Destroy(gameObject());
}

void GuestRecord::CmdPing(int value)
{
    hits += value & 1;
}
} // namespace Engine::Fuzz
