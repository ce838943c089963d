#pragma once
// Special ammunition from the projectile library; the pickup takes the projectile's name.
#include "pickups/PickupBase.h"

namespace Vostrel::Pickups
{
class ProjectilePickup : public PickupBase
{
public:
    int m_AmmoToAdd = 3;
    int m_ProjectileLibraryIndex = 0;

    static void Reflect(Engine::Fields<ProjectilePickup>& f)
    {
        f.Base<PickupBase>()
            .Field("m_AmmoToAdd", &ProjectilePickup::m_AmmoToAdd)
            .Field("m_ProjectileLibraryIndex", &ProjectilePickup::m_ProjectileLibraryIndex);
    }

protected:
    void OnPickupCollected(Engine::GameObject& targetTank) override;
};
} // namespace Vostrel::Pickups
