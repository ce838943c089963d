#pragma once
// Gears for the match: a random amount in steps of m_CurrencyIncrement, from the minimum up to
// (never including) the maximum; the pickup is named after the amount.
#include "pickups/PickupBase.h"

namespace Vostrel::Pickups
{
class CurrencyPickup : public PickupBase
{
public:
    int m_MinimumCurrency = 20;
    int m_MaximumCurrency = 200;
    int m_CurrencyIncrement = 5;

    static void Reflect(Engine::Fields<CurrencyPickup>& f)
    {
        f.Base<PickupBase>()
            .Field("m_MinimumCurrency", &CurrencyPickup::m_MinimumCurrency)
            .Field("m_MaximumCurrency", &CurrencyPickup::m_MaximumCurrency)
            .Field("m_CurrencyIncrement", &CurrencyPickup::m_CurrencyIncrement);
    }

    int DrawAmount() const;

protected:
    void OnPickupCollected(Engine::GameObject& targetTank) override;
};
} // namespace Vostrel::Pickups
