/*
 * Picks a random coin amount, credits it to the tank if it has a TankManager, and names the pickup
 * after it before the base class passes that name on.
 */
#include "pickups/CurrencyPickup.h"

#include "core/Log.h"
#include "core/Random.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankManager.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::Pickups::CurrencyPickup, "CurrencyPickup");

namespace Vostrel::Pickups
{
int CurrencyPickup::DrawAmount() const
{
    if (m_CurrencyIncrement <= 0)
    {
        Engine::Log::Error("<color=red>[content] CurrencyPickup '" + gameObject().name() +
                           "': m_CurrencyIncrement " + std::to_string(m_CurrencyIncrement) +
                           " must be positive; giving the minimum</color>");
        return m_MinimumCurrency;
    }
    // With the defaults, (200 - 20) / 5 gives 36 steps; the integer Range leaves out its upper
    // bound, so the draw is 0 to 35 and the amount 20 to 195. A span smaller than one increment
    // gives the minimum.
    int steps = (m_MaximumCurrency - m_MinimumCurrency) / m_CurrencyIncrement;
    if (steps < 1)
        return m_MinimumCurrency;
    return m_MinimumCurrency + Engine::Random::Range(0, steps) * m_CurrencyIncrement;
}

void CurrencyPickup::OnPickupCollected(Engine::GameObject& targetTank)
{
    int amount = DrawAmount();
    if (auto* tank = targetTank.GetComponent<TankControllers::TankManager>())
        tank->AddPickupCurrency(amount);
    m_PickupName = std::to_string(amount) + " Coins";
    PickupBase::OnPickupCollected(targetTank);
}
} // namespace Vostrel::Pickups
