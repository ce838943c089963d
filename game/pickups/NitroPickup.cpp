/*
 * Hands the boost's distance and ratios to the tank's TankMovement, if it has one, then lets the
 * base class pass on the pickup's name either way.
 */
#include "pickups/NitroPickup.h"

#include "scene/ComponentRegistry.h"
#include "tank/TankMovement.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Pickups::NitroPickup, "NitroPickup");

namespace Vostrel::Pickups
{
void NitroPickup::OnPickupCollected(Engine::GameObject& targetTank)
{
    if (auto* movement = targetTank.GetComponent<TankControllers::TankMovement>())
        movement->SetMovementPowerupVariables(m_EffectiveDistance, m_SpeedBoostRatio, m_TurnBoostRatio);
    PickupBase::OnPickupCollected(targetTank);
}
} // namespace Vostrel::Pickups
