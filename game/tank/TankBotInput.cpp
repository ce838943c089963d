#include "tank/TankBotInput.h"

#include "core/Maths.h"
#include "core/Random.h"
#include "map/SpawnManager.h"
#include "map/SpawnPoint.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"

#include <cmath>
#include <limits>
#include <tuple>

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
// The direction nearest to the wanted one that passes the test, turning to the given side first;
// the way straight back when none does.
template <typename Test> glm::vec2 NearestPassing(const glm::vec2& wanted, float firstSide, Test passes)
{
    for (float turn : {0.0f, 35.0f, 70.0f, 105.0f, 140.0f})
        for (float side : {firstSide, -firstSide})
        {
            glm::vec2 candidate = Rotate(wanted, turn * side);
            if (passes(candidate))
                return candidate;
        }
    return -wanted;
}
} // namespace

void TankBotInput::Reflect(Engine::Fields<TankBotInput>& f)
{
    f.Field("m_PreferredRange", &TankBotInput::m_PreferredRange)
        .Field("m_TooCloseRange", &TankBotInput::m_TooCloseRange)
        .Field("m_LookAhead", &TankBotInput::m_LookAhead)
        .Field("m_BodyRadius", &TankBotInput::m_BodyRadius)
        .Field("m_MuzzleClearance", &TankBotInput::m_MuzzleClearance)
        .Field("m_SafeAimRange", &TankBotInput::m_SafeAimRange)
        .Field("m_TankBerth", &TankBotInput::m_TankBerth)
        .Field("m_MaxLead", &TankBotInput::m_MaxLead)
        .Field("m_ShellKeepOut", &TankBotInput::m_ShellKeepOut)
        .Field("m_MinChargeTime", &TankBotInput::m_MinChargeTime)
        .Field("m_MaxChargeTime", &TankBotInput::m_MaxChargeTime);
}

void TankBotInput::Awake()
{
    TankInputModule::Awake();
    m_Own = GetComponent<TankHealth>();
    m_ObstacleMask = Engine::Layers::GetMask({"Default", "DestructibleHazards", "Players"});
    m_HazardLayer = Engine::Layers::NameToLayer("DestructibleHazards");
    m_PlayersMask = Engine::Layers::GetMask({"Players"});
    m_MuzzleMask = Engine::Layers::GetMask({"Default", "Ground", "Players", "DestructibleHazards"});
}

void TankBotInput::Start()
{
    // The arena is where its spawn points are: a bot that strays too far heads back.
    Vostrel::Map::SpawnManager* spawns = Vostrel::Map::SpawnManager::s_Instance();
    if (!spawns || spawns->spawnPoints.empty())
        return;
    glm::vec3 sum(0.0f);
    std::vector<glm::vec3> points;
    for (auto& point : spawns->spawnPoints)
        if (point)
            points.push_back(point->spawnPointTransform().position());
    if (points.empty())
        return;
    for (const glm::vec3& p : points)
        sum += p;
    m_ArenaCentre = sum / static_cast<float>(points.size());
    for (const glm::vec3& p : points)
        m_ArenaRadius = std::max(m_ArenaRadius, glm::distance(m_ArenaCentre, p));
    m_ArenaRadius += 4.0f;
    m_HasArena = true;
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
        if (tank == m_Own.Get() || !tank->isAlive() || tank->IsPlayerDead() || Teammate(*tank))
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

// Team-mates wear the same colour; in a free-for-all every colour differs.
bool TankBotInput::Teammate(const TankHealth& tank) const
{
    auto* mine = GetComponent<TankManager>();
    auto* theirs = tank.GetComponent<TankManager>();
    return mine && theirs && mine->player() && theirs->player() &&
           mine->playerColor() == theirs->playerColor();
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
    glm::vec2 fromCentre = Flat(transform().position() - m_ArenaCentre);
    glm::vec2 danger = AwayFromOwnShells();
    if (m_HasArena && glm::length(fromCentre) > m_ArenaRadius)
        wanted = -glm::normalize(fromCentre);
    else if (glm::dot(danger, danger) > 0)
        wanted = danger;
    else if (distance > m_PreferredRange)
        wanted = toward;
    else if (distance < m_TooCloseRange)
        wanted = -toward;
    else if (m_Holding >= 0)
        return false; // stand and shoot
    else
        wanted = glm::vec2(-toward.y, toward.x) * m_OrbitSide; // circle it, out of its line of fire
    SetDesiredMovementDirection(SteerAround(ClearOfOwnShells(wanted)));
    return true;
}

// Out of the way of where its own shells are about to come down.
glm::vec2 TankBotInput::AwayFromOwnShells()
{
    float now = Engine::Time::time();
    std::erase_if(m_Landings, [now](const Landing& l) { return l.until < now; });
    glm::vec2 away(0.0f);
    for (const Landing& l : m_Landings)
    {
        glm::vec2 from = Flat(transform().position() - l.point);
        float d = glm::length(from);
        if (d < m_ShellKeepOut)
            away += d > 1e-3f ? from / d : glm::vec2(1, 0);
    }
    return glm::dot(away, away) > 0 ? glm::normalize(away) : away;
}

// A tank covers a shell's whole flight in a few seconds' driving: a way that passes under one of
// its own shells before it lands is swapped for one that does not.
glm::vec2 TankBotInput::ClearOfOwnShells(const glm::vec2& wanted) const
{
    if (m_Landings.empty())
        return wanted;
    return NearestPassing(wanted, m_OrbitSide, [this](const glm::vec2& way) { return !UnderOwnShell(way); });
}

bool TankBotInput::UnderOwnShell(const glm::vec2& direction) const
{
    TankMovement* drive = movement();
    float speed = drive ? drive->speed() : 0.0f;
    glm::vec2 here = Flat(transform().position());
    float now = Engine::Time::time();
    for (const Landing& l : m_Landings)
    {
        // Only a way that takes it nearer than it is counts: from inside the keep-out, away is fine.
        glm::vec2 to = Flat(l.point) - here;
        float along =
            Engine::Mathf::Clamp(glm::dot(to, direction), 0.0f, speed * std::max(0.0f, l.until - now));
        float closest = glm::length(to - direction * along);
        if (closest < m_ShellKeepOut && closest < glm::length(to) - 0.5f)
            return true;
    }
    return false;
}

glm::vec2 TankBotInput::SteerAround(const glm::vec2& wanted) const
{
    return NearestPassing(wanted, m_OrbitSide, [this](const glm::vec2& way) { return Clear(way); });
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
        // Pickups and spawn zones are driven through; a mine's trigger is driven round, or the
        // bot blows itself up and costs itself a point.
        if (hit.collider && hit.collider->isTrigger() && hit.collider->gameObject().layer() != m_HazardLayer)
            continue;
        return false;
    }
    return true;
}

// Not while closing in: it would drive under its own shells.
bool TankBotInput::InFiringRange(float distance) const
{
    return distance > m_TooCloseRange && distance < m_PreferredRange * 1.3f;
}

// A shell that meets something close to the muzzle blows up within reach of its own tank.
bool TankBotInput::MuzzleClear(const TankShooting& gun, const glm::vec2& towardAim) const
{
    Engine::Transform* pivot = gun.turretTransform();
    Engine::Transform* tip = gun.fireTransform();
    if (!pivot || !tip || glm::dot(towardAim, towardAim) < 1e-6f)
        return true;
    // The turret swings round to the aim before the shell leaves: judge from where the muzzle
    // will be then, not where it points now.
    glm::vec2 heading = glm::normalize(towardAim);
    glm::vec3 from = pivot->position();
    float reach = glm::length(Flat(tip->position() - from));
    glm::vec3 barrel(heading.x * reach, tip->position().y - from.y, heading.y * reach);
    glm::vec3 start = from + barrel;
    auto blocks = [this](const Engine::Collider* c) { return c && !c->transform().IsChildOf(transform()); };
    // A cast does not see what it starts inside, so the muzzle's own spot is looked at apart.
    for (const Engine::Collider* c :
         Engine::Physics::OverlapSphere(start, 0.35f, m_MuzzleMask, Engine::Physics::QTI::Ignore))
        if (blocks(c))
            return false;
    // Tanks move, and another device's tank is seen where it was a moment ago: keep a wider berth.
    for (const Engine::Collider* c :
         Engine::Physics::OverlapSphere(start, m_TankBerth, m_PlayersMask, Engine::Physics::QTI::Ignore))
        if (blocks(c))
            return false;
    float angle = gun.currentLaunchAngle() * Engine::Mathf::Deg2Rad;
    glm::vec3 rising(heading.x * std::cos(angle), std::sin(angle), heading.y * std::cos(angle));
    // The barrel itself, then the first stretch of the shot rising at the launch angle.
    for (const auto& [origin, direction, length] :
         {std::tuple{from, glm::normalize(barrel), glm::length(barrel)},
          std::tuple{start, rising, m_MuzzleClearance}})
        for (const Engine::RaycastHit& hit : Engine::Physics::SphereCastAll(
                 origin, 0.3f, direction, length, m_MuzzleMask, Engine::Physics::QTI::Ignore))
            if (blocks(hit.collider))
                return false;
    return true;
}

glm::vec3 TankBotInput::LeadPoint(const TankHealth& target) const
{
    glm::vec3 at = target.GetPosition();
    at.y = 0;
    auto* moving = target.GetComponent<TankMovement>();
    if (!moving)
        return at;
    // Roughly where it will be when the shell comes down: a lob at angle a over flat ground
    // takes sqrt(2 d tan(a) / g).
    float d = glm::length(Flat(at - transform().position()));
    float angle = shooting() ? shooting()->currentLaunchAngle() : 45.0f;
    float flight = std::sqrt(2.0f * d * std::tan(angle * Engine::Mathf::Deg2Rad) / 9.81f);
    glm::vec3 perSecond = moving->velocity() / Engine::Time::fixedDeltaTime();
    perSecond.y = 0;
    // A respawn or a push is not a speed to lead by.
    if (glm::length(perSecond) > moving->speed() * 1.5f + 1.0f)
        return at;
    return at + Engine::Mathf::ClampMagnitude(perSecond * flight, m_MaxLead);
}

bool TankBotInput::DoFiringInput()
{
    TankShooting* gun = shooting();
    if (!gun)
        return false;
    NoteShotFired(*gun);
    if (!m_Target)
    {
        m_Holding = -1;
        SetFireIsHeld(false);
        return false;
    }
    glm::vec3 here = transform().position();
    glm::vec3 aim = SafeAim(LeadPoint(*m_Target));
    glm::vec2 offset = Flat(aim - here);
    if (m_Holding >= 0)
    {
        m_Holding += Engine::Time::deltaTime();
        // The gun fires by itself at full charge: a charge that comes up against something is
        // turned aside and wasted rather than blown up in the bot's face.
        const bool clear = MuzzleClear(*gun, offset);
        if (!clear)
            offset = ClearDirection(*gun, offset);
        aim = glm::vec3(here.x + offset.x, aim.y, here.z + offset.y);
        if (m_Holding >= m_ChargeFor && (clear || MuzzleClear(*gun, offset)))
            m_Holding = -1; // release fires
    }
    else if (gun->canShoot() && gun->reloadTime() <= 0 &&
             InFiringRange(glm::length(Flat(m_Target->GetPosition() - here))) && MuzzleClear(*gun, offset))
    {
        m_Holding = 0;
        // A wall close ahead needs a steep lob (a short charge); open ground takes a flatter, quicker shot.
        glm::vec3 along(offset.x, 0, offset.y);
        bool blocked = Engine::Physics::Raycast(here + glm::vec3(0, 1, 0), glm::normalize(along),
                                                m_TooCloseRange, Engine::Layers::GetMask({"Default"}));
        m_ChargeFor = blocked ? 0.0f : Engine::Random::Range(m_MinChargeTime, m_MaxChargeTime);
    }
    SetDesiredFirePosition(aim);
    SetFireIsHeld(m_Holding >= 0);
    return m_Holding >= 0;
}

// Never lob a shell onto itself: an aim that comes within blast reach is pushed back out.
glm::vec3 TankBotInput::SafeAim(glm::vec3 aim) const
{
    glm::vec3 here = transform().position();
    glm::vec2 offset = Flat(aim - here);
    float range = glm::length(offset);
    if (range < m_SafeAimRange && range > 1e-3f)
    {
        offset *= m_SafeAimRange / range;
        aim = glm::vec3(here.x + offset.x, aim.y, here.z + offset.y);
    }
    return aim;
}

glm::vec2 TankBotInput::ClearDirection(const TankShooting& gun, const glm::vec2& offset) const
{
    return NearestPassing(offset, 1.0f, [&](const glm::vec2& way) { return MuzzleClear(gun, way); });
}

// Its shells come down where the gun aimed when it fired, whether the bot let go or the full
// charge fired by itself; it keeps out of there until they land.
void TankBotInput::NoteShotFired(const TankShooting& gun)
{
    bool charging = gun.isCharging();
    if (charging)
        m_ChargeAngle = gun.currentLaunchAngle();
    if (m_WasCharging && !charging)
    {
        glm::vec3 at = gun.targetFirePosition();
        float d = glm::length(Flat(at - transform().position()));
        float flight = std::sqrt(2.0f * d * std::tan(m_ChargeAngle * Engine::Mathf::Deg2Rad) / 9.81f);
        m_Landings.push_back({at, Engine::Time::time() + flight + 0.3f});
    }
    m_WasCharging = charging;
}
} // namespace Vostrel::TankControllers
