#include "tank/TankBotInput.h"

#include "core/Maths.h"
#include "core/Random.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "tank/TankHealth.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"

#include <cmath>
#include <limits>

ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankBotInput, "TankBotInput");

namespace Vostrel::TankControllers
{
namespace
{
glm::vec2 Flat(const glm::vec3& v)
{
    return {v.x, v.z};
}
glm::vec2 Rotate(const glm::vec2& v, float degrees)
{
    float r = degrees * Engine::Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
} // namespace

void TankBotInput::Reflect(Engine::Fields<TankBotInput>& f)
{
    f.Field("m_PreferredRange", &TankBotInput::m_PreferredRange)
        .Field("m_TooCloseRange", &TankBotInput::m_TooCloseRange)
        .Field("m_LookAhead", &TankBotInput::m_LookAhead)
        .Field("m_BodyRadius", &TankBotInput::m_BodyRadius)
        .Field("m_MinChargeTime", &TankBotInput::m_MinChargeTime)
        .Field("m_MaxChargeTime", &TankBotInput::m_MaxChargeTime);
}

void TankBotInput::Awake()
{
    TankInputModule::Awake();
    m_Own = GetComponent<TankHealth>();
    m_ObstacleMask = Engine::Layers::GetMask({"Default", "DestructibleHazards", "Players"});
    m_OrbitSide = Engine::Random::Value() < 0.5f ? -1.0f : 1.0f;
}

// The bot drives its own tank only; it leaves the player's active module alone.
void TankBotInput::Update()
{
    if (!hasAuthority())
        return;
    m_Target = PickTarget();
    DoMovementInput();
    DoFiringInput();
}

TankHealth* TankBotInput::PickTarget()
{
    TankHealth* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    glm::vec3 here = transform().position();
    for (TankHealth* tank : world().FindObjectsOfType<TankHealth>())
    {
        if (tank == m_Own.Get() || !tank->isAlive() || tank->IsPlayerDead())
            continue;
        float d = glm::distance(here, tank->GetPosition());
        if (d < bestDistance)
        {
            bestDistance = d;
            best = tank;
        }
    }
    return best;
}

bool TankBotInput::DoMovementInput()
{
    if (!m_Target || (m_Own && !m_Own->isAlive()))
        return false;
    glm::vec2 to = Flat(m_Target->GetPosition() - transform().position());
    float distance = glm::length(to);
    if (distance < 1e-3f)
        return false;
    glm::vec2 toward = to / distance;
    glm::vec2 wanted;
    if (distance > m_PreferredRange)
        wanted = toward;
    else if (distance < m_TooCloseRange)
        wanted = -toward;
    else
        wanted = glm::vec2(-toward.y, toward.x) * m_OrbitSide; // circle it, out of its line of fire
    SetDesiredMovementDirection(SteerAround(wanted));
    return true;
}

glm::vec2 TankBotInput::SteerAround(const glm::vec2& wanted) const
{
    if (Clear(wanted))
        return wanted;
    for (float turn : {35.0f, 70.0f, 105.0f, 140.0f})
        for (float side : {m_OrbitSide, -m_OrbitSide})
        {
            glm::vec2 candidate = Rotate(wanted, turn * side);
            if (Clear(candidate))
                return candidate;
        }
    return -wanted;
}

bool TankBotInput::Clear(const glm::vec2& direction) const
{
    glm::vec3 origin = transform().position() + glm::vec3(0, 0.6f, 0);
    glm::vec3 along(direction.x, 0, direction.y);
    for (const Engine::RaycastHit& hit :
         Engine::Physics::SphereCastAll(origin, m_BodyRadius, along, m_LookAhead, m_ObstacleMask))
    {
        // Its own hull and its target are not in the way.
        if (hit.transform && (hit.transform->IsChildOf(transform()) ||
                              (m_Target && hit.transform->IsChildOf(m_Target->transform()))))
            continue;
        if (hit.collider && hit.collider->isTrigger())
            continue;
        return false;
    }
    return true;
}

glm::vec3 TankBotInput::LeadPoint(const TankHealth& target) const
{
    glm::vec3 at = target.GetPosition();
    at.y = 0;
    auto* moving = target.GetComponent<TankMovement>();
    if (!moving)
        return at;
    // Roughly where it will be when a middling lob comes down.
    float d = glm::length(Flat(at - transform().position()));
    float flight = std::sqrt(2.0f * d / 9.81f);
    glm::vec3 perSecond = moving->velocity() / Engine::Time::fixedDeltaTime();
    perSecond.y = 0;
    return at + perSecond * flight;
}

bool TankBotInput::DoFiringInput()
{
    TankShooting* gun = shooting();
    if (!gun)
        return false;
    if (!m_Target)
    {
        m_Holding = -1;
        SetFireIsHeld(false);
        return false;
    }
    glm::vec3 aim = LeadPoint(*m_Target);
    SetDesiredFirePosition(aim);
    if (m_Holding >= 0)
    {
        m_Holding += Engine::Time::deltaTime();
        if (m_Holding >= m_ChargeFor)
            m_Holding = -1; // release fires
    }
    else if (gun->canShoot() && gun->reloadTime() <= 0 &&
             glm::length(Flat(aim - transform().position())) > m_TooCloseRange)
    {
        m_Holding = 0;
        m_ChargeFor = Engine::Random::Range(m_MinChargeTime, m_MaxChargeTime);
    }
    SetFireIsHeld(m_Holding >= 0);
    return m_Holding >= 0;
}
} // namespace Vostrel::TankControllers
