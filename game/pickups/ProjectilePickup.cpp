/*
 * Loads the tank with special ammunition chosen by an index into the projectile library. An index
 * outside the library gives no ammunition, but the pickup still counts as collected, under the
 * name it already had.
 */
#include "pickups/ProjectilePickup.h"

#include "core/Log.h"
#include "data/SpecialProjectileLibrary.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankShooting.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::Pickups::ProjectilePickup, "ProjectilePickup");

namespace Vostrel::Pickups
{
void ProjectilePickup::OnPickupCollected(Engine::GameObject& targetTank)
{
    auto* library = Data::SpecialProjectileLibrary::s_Instance();
    if (!library || m_ProjectileLibraryIndex < 0 ||
        m_ProjectileLibraryIndex >= library->GetNumberOfDefinitions())
    {
        // A shell the tank could not load would leave it unable to fire.
        Engine::Log::Error("<color=red>[content] ProjectilePickup '" + gameObject().name() +
                           "': projectile index " + std::to_string(m_ProjectileLibraryIndex) +
                           " is not in the SpecialProjectileLibrary; no ammunition given</color>");
        PickupBase::OnPickupCollected(targetTank);
        return;
    }
    // The name is set before both calls below because each uses it: the shooting component
    // receives it with the ammunition, and the base class hands it to the TankManager.
    m_PickupName = library->GetProjectileDataForIndex(m_ProjectileLibraryIndex).name;
    if (auto* shooting = targetTank.GetComponent<TankControllers::TankShooting>())
        shooting->SetSpecialAmmo(m_ProjectileLibraryIndex, m_AmmoToAdd, m_PickupName);
    PickupBase::OnPickupCollected(targetTank);
}
} // namespace Vostrel::Pickups
