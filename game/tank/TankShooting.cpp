#include "tank/TankShooting.h"

#include "scene/ComponentRegistry.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"

namespace Vostrel::TankControllers
{
ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankShooting, "TankShooting");

void TankShooting::Reflect(Engine::Fields<TankShooting>& f)
{
    f.Field("m_MaxLaunchAngle", &TankShooting::m_MaxLaunchAngle)
        .Field("m_MinLaunchAngle", &TankShooting::m_MinLaunchAngle)
        .Field("m_SpecialAmmoMax", &TankShooting::m_SpecialAmmoMax);
}

void TankShooting::DeclareNetwork(Engine::Net::Schema<TankShooting>& s)
{
    s.Field("m_TurretHeading", &TankShooting::m_TurretHeading)
        .Field("m_ShellIndex", &TankShooting::m_ShellIndex, &TankShooting::OnShellOverrideChanged)
        .Field("m_SpecialAmmoCount", &TankShooting::m_SpecialAmmoCount, &TankShooting::OnAmmoChanged)
        .Field("m_MeepIndex", &TankShooting::m_MeepIndex);
}

void TankShooting::Init(TankManager& manager)
{
    SetEnabled(false);
    m_Initialized = true;
    m_CanShoot = false;
    m_PlayerNumber = manager.playerNumber();
    if (TankDisplay* display = manager.display())
    {
        m_FireTransform = display->GetFireTransform();
        m_TurretTransform = display->GetTurretTransform();
    }
    m_RefireRate = manager.playerTankType().fireRate;
    if (m_TurretTransform)
        m_DefaultTurretPos = m_TurretTransform->localPosition();
    SetDefaults();
}

void TankShooting::SetDefaults()
{
    SetEnabled(true);
    m_CurrentLaunchAngle = m_MaxLaunchAngle;
    SetSyncVar(&TankShooting::m_SpecialAmmoCount, 0);
    SetSyncVar(&TankShooting::m_ShellIndex, -1);
    m_WasFireInput = false;
    m_FireInput = false;
    m_Fired = true;
}

void TankShooting::OnShellOverrideChanged(int newShell)
{
    if (newShell == -1)
        return;
    SetSyncVar(&TankShooting::m_ShellIndex, newShell);
}

void TankShooting::OnAmmoChanged(int newAmmo)
{
    SetSyncVar(&TankShooting::m_SpecialAmmoCount, newAmmo);
}
} // namespace Vostrel::TankControllers
