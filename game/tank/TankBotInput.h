#pragma once
// A computer driver for tests and demos: picks the nearest enemy tank, drives toward it (steering
// around what blocks the way), keeps a fighting distance, aims ahead of it and fires charged shots.
// It acts on the device that controls its tank, like any input module, but never takes the
// player's active-module place.
#include "core/Fields.h"
#include "scene/Ref.h"
#include "tank/TankInputModule.h"

#include <vector>

namespace Vostrel::TankControllers
{
class TankHealth;
class TankShooting;

class TankBotInput : public TankInputModule
{
public:
    float m_PreferredRange = 11;  // closes in beyond this, circles the target inside it
    float m_TooCloseRange = 6;    // backs off inside this
    float m_LookAhead = 3.5f;     // how far ahead an obstacle turns it
    float m_BodyRadius = 0.9f;    // width of the probe that looks for obstacles
    float m_MuzzleClearance = 5;  // fires only with this much room in front of the muzzle (a blast reaches 4)
    float m_TankBerth = 1.5f;     // no other tank this close to the muzzle when it fires
    float m_SafeAimRange = 8;     // never aims closer than this: a blast and a few metres of driving
    float m_MaxLead = 8;          // the farthest it aims ahead of a moving target
    float m_ShellKeepOut = 6;     // keeps this far from where its own shells will land
    float m_MinChargeTime = 0.3f; // a longer charge fires flatter and lands sooner
    float m_MaxChargeTime = 0.6f; // under the gun's full charge, which fires by itself

    static void Reflect(Engine::Fields<TankBotInput>& f);

    void Awake() override;
    void Start() override;
    void Update() override;

    TankHealth* target() const { return m_Target.Get(); }

protected:
    bool DoMovementInput() override;
    bool DoFiringInput() override;

private:
    TankHealth* PickTarget();
    bool Teammate(const TankHealth& tank) const;
    glm::vec2 AwayFromOwnShells();
    glm::vec2 ClearOfOwnShells(const glm::vec2& wanted) const;
    bool UnderOwnShell(const glm::vec2& direction) const;
    glm::vec2 SteerAround(const glm::vec2& wanted) const;
    bool Clear(const glm::vec2& direction) const;
    glm::vec3 LeadPoint(const TankHealth& target) const;
    bool InFiringRange(float distance) const;
    bool MuzzleClear(const TankShooting& gun, const glm::vec2& towardAim) const;
    glm::vec2 ClearDirection(const TankShooting& gun, const glm::vec2& offset) const;
    glm::vec3 SafeAim(glm::vec3 aim) const;
    void NoteShotFired(const TankShooting& gun);

    Engine::Ref<TankHealth> m_Own;
    Engine::Ref<TankHealth> m_Target;
    uint32_t m_ObstacleMask = 0;
    int m_HazardLayer = -1;
    uint32_t m_PlayersMask = 0;
    uint32_t m_MuzzleMask = 0; // what a shell leaving the muzzle can meet
    float m_OrbitSide = 1; // every bot circles the same way, so two duellists turn about each other
    glm::vec3 m_ArenaCentre{0.0f};
    float m_ArenaRadius = 0;
    bool m_HasArena = false;
    float m_Holding = -1; // seconds the trigger has been held, -1 when released
    float m_ChargeFor = 0;
    bool m_WasCharging = false;
    float m_ChargeAngle = 70; // the gun's angle while it charged, for the flight time
    struct Landing
    {
        glm::vec3 point;
        float until; // game time
    };
    std::vector<Landing> m_Landings;
};
} // namespace Vostrel::TankControllers
