#pragma once
// A speed and turning boost for the next stretch the tank drives.
#include "pickups/PickupBase.h"

namespace Vostrel::Pickups
{
class NitroPickup : public PickupBase
{
public:
    float m_EffectiveDistance = 25;
    float m_SpeedBoostRatio = 1.5f;
    float m_TurnBoostRatio = 1.2f;

    static void Reflect(Engine::Fields<NitroPickup>& f)
    {
        f.Base<PickupBase>()
            .Field("m_EffectiveDistance", &NitroPickup::m_EffectiveDistance)
            .Field("m_SpeedBoostRatio", &NitroPickup::m_SpeedBoostRatio)
            .Field("m_TurnBoostRatio", &NitroPickup::m_TurnBoostRatio);
    }

protected:
    void OnPickupCollected(Engine::GameObject& targetTank) override;
};
} // namespace Vostrel::Pickups
