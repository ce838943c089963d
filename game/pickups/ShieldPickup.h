#pragma once
// A fresh shield: it replaces whatever is left of the old one.
#include "pickups/PickupBase.h"

namespace Vostrel::Pickups
{
class ShieldPickup : public PickupBase
{
public:
    float m_ShieldHp = 25;

    static void Reflect(Engine::Fields<ShieldPickup>& f)
    {
        f.Base<PickupBase>().Field("m_ShieldHp", &ShieldPickup::m_ShieldHp);
    }

protected:
    void OnPickupCollected(Engine::GameObject& targetTank) override;
};
} // namespace Vostrel::Pickups
