#pragma once
// Aims the turret and fires shells. This holds the tank's shooting state that the match
// switches (initialisation, defaults, whether a new charge may start); aiming, charging and
// firing build on it.
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"
#include "scene/Transform.h"

namespace Vostrel::TankControllers
{
class TankManager;

class TankShooting : public Engine::Net::NetworkBehaviourT<TankShooting>
{
public:
    float m_MaxLaunchAngle = 70;
    float m_MinLaunchAngle = 20;
    int m_SpecialAmmoMax = 5;

    static void Reflect(Engine::Fields<TankShooting>& f);
    static void DeclareNetwork(Engine::Net::Schema<TankShooting>& s);

    void Init(TankManager& manager);
    void SetDefaults();
    bool canShoot() const { return m_CanShoot; }
    void SetCanShoot(bool canShoot) { m_CanShoot = canShoot; }

    int playerNumber() const { return m_PlayerNumber; }
    float refireRate() const { return m_RefireRate; }
    float currentLaunchAngle() const { return m_CurrentLaunchAngle; }
    int shellIndex() const { return m_ShellIndex; }
    int specialAmmoCount() const { return m_SpecialAmmoCount; }
    Engine::Transform* fireTransform() const { return m_FireTransform.Get(); }
    Engine::Transform* turretTransform() const { return m_TurretTransform.Get(); }

private:
    void OnShellOverrideChanged(int newShell);
    void OnAmmoChanged(int newAmmo);

    int m_PlayerNumber = 1;
    Engine::Ref<Engine::Transform> m_FireTransform;
    Engine::Ref<Engine::Transform> m_TurretTransform;
    glm::vec3 m_DefaultTurretPos{0.0f};
    float m_RefireRate = 0;
    float m_CurrentLaunchAngle = 70;
    bool m_Fired = true;
    float m_TurretHeading = 0;
    int m_ShellIndex = -1;
    int m_SpecialAmmoCount = 0;
    int m_MeepIndex = 0;
    bool m_FireInput = false;
    bool m_WasFireInput = false;
    bool m_Initialized = false;
    bool m_CanShoot = false;
};
} // namespace Vostrel::TankControllers
