/*
 * Sets the tank's shield to m_ShieldHp, if it has a TankHealth, before the base class passes on
 * the pickup's name.
 */
#include "pickups/ShieldPickup.h"

#include "scene/ComponentRegistry.h"
#include "tank/TankHealth.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Pickups::ShieldPickup, "ShieldPickup");

namespace Vostrel::Pickups
{
void ShieldPickup::OnPickupCollected(Engine::GameObject& targetTank)
{
    if (auto* health = targetTank.GetComponent<TankControllers::TankHealth>())
        health->SetShieldLevel(m_ShieldHp);
    PickupBase::OnPickupCollected(targetTank);
}
} // namespace Vostrel::Pickups
