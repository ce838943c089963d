/*
 * Drives an automatic gun through one chain of steps per Update. Target measures the current
 * target, Turn eases the head towards it and records how well it is aimed, CheckRange drops or
 * picks a target, and Fire shoots when the timer, the aim and the distance allow. The steps share
 * the target reference, its cached position and its squared distance, so their order matters: a
 * target picked by CheckRange is first measured by Target on the next Update. Start must run
 * first, because it squares the authored distances that the tests use.
 */
#include "hazards/Turret.h"

#include "audio/AudioSource.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "core/Random.h"
#include "match/GameManager.h"
#include "match/rules/RulesProcessor.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "shells/FiringLogic.h"
#include "shells/Shell.h"
#include "tank/IDamageObject.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"

#include <cmath>
#include <limits>

ENGINE_REGISTER_COMPONENT(Vostrel::Hazards::Turret, "Turret");

namespace Vostrel::Hazards
{
namespace
{
float SqrDistance(const glm::vec3& a, const glm::vec3& b)
{
    glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// Degrees about the up axis, measured from +Z towards +X; y is ignored. For example (0, 0, 1)
// gives 90 - 90 = 0 and (1, 0, 0) gives 90 - 0 = 90.
float Heading(const glm::vec3& v)
{
    return 90.0f - std::atan2(v.z, v.x) * 57.29578f;
}
} // namespace

// m_CurrentLaunchAngle needs no entry, since Start overwrites it with m_MaxLaunchAngle.
void Turret::Reflect(Engine::Fields<Turret>& f)
{
    f.Field("m_FiringAudio", &Turret::m_FiringAudio)
        .Field("m_FiringAudioSource", &Turret::m_FiringAudioSource)
        .Field("m_ShellSource", &Turret::m_ShellSource)
        .Field("m_Shell", &Turret::m_Shell)
        .Field("m_MaxLaunchAngle", &Turret::m_MaxLaunchAngle)
        .Field("m_TurretFireTimer", &Turret::m_TurretFireTimer)
        .Field("m_FollowPlayer", &Turret::m_FollowPlayer)
        .Field("m_FollowTransforms", &Turret::m_FollowTransforms)
        .Field("m_TurretTransform", &Turret::m_TurretTransform)
        .Field("m_TurretRotationMultiplier", &Turret::m_TurretRotationMultiplier)
        .Field("m_FireDotLimit", &Turret::m_FireDotLimit)
        .Field("m_FireSafetyRange", &Turret::m_FireSafetyRange)
        .Field("m_MinFiringDistance", &Turret::m_MinFiringDistance)
        .Field("m_MaxFiringDistance", &Turret::m_MaxFiringDistance)
        .Field("m_DisableFire", &Turret::m_DisableFire)
        .Field("m_MuzzleFlashTemplate", &Turret::m_MuzzleFlashTemplate);
}

void Turret::Start()
{
    m_CurrentLaunchAngle = m_MaxLaunchAngle;
    // Squared once so the range tests need no square root: the default maximum of 25 is tested as
    // 625. A later change to the authored distances has no effect until Start runs again.
    m_SqrSafetyRange = m_FireSafetyRange * m_FireSafetyRange;
    m_MinFiringSqrMagnitude = m_MinFiringDistance * m_MinFiringDistance;
    m_MaxFiringSqrMagnitude = m_MaxFiringDistance * m_MaxFiringDistance;
}

void Turret::Update()
{
    GameManager* match = GameManager::s_Instance();
    // Nothing here clears the flag again. GameManager::Start creates a rules processor on the
    // server only, hence the null test.
    if (match && match->rulesProcessor() && match->rulesProcessor()->IsEndOfRound())
        m_DisableFire = true;
    // Tried on each Update until a tank exists, even while firing is disabled.
    if (m_FollowPlayer && !m_HasGotPlayer)
        FollowFirstTank();
    if (m_DisableFire)
        return;
    Target();
    Turn();
    CheckRange();
    Fire();
}

// Adds the first registered tank, once, behind the authored candidates: with two of those it lands
// at index 2. With no tanks yet, m_HasGotPlayer stays false and the next Update tries again.
void Turret::FollowFirstTank()
{
    std::vector<TankControllers::TankManager*> tanks = GameManager::Tanks();
    if (tanks.empty())
        return;
    m_FollowTransforms.emplace_back(&tanks.front()->transform());
    m_TankToFollowMovement = tanks.front()->movement();
    m_PlayerTankIndex = static_cast<int>(m_FollowTransforms.size()) - 1;
    m_HasGotPlayer = true;
}

void Turret::Target()
{
    // A target whose object is gone (its player left) is let go.
    if (!m_CurrentFollowTransform)
        return;
    m_ActiveTargetPosition = m_CurrentFollowTransform->position();
    m_TargetSqrDistance = SqrDistance(transform().position(), m_ActiveTargetPosition);
}

void Turret::Turn()
{
    if (!m_CurrentFollowTransform || !m_TurretTransform)
        return;
    glm::vec3 v = m_ActiveTargetPosition - transform().position();
    // A target exactly at the turret's position has no direction, and the zero vector could not be
    // normalised below.
    if (glm::dot(v, v) <= 0)
        return;
    float current = Heading(m_TurretTransform->forward());
    // The factor scales with frame time, so the head covers a share of the remaining angle:
    // multiplier 3 and a 0.02 s frame give 6 percent, and the turn slows as it closes in.
    float heading =
        Engine::Mathf::LerpAngle(current, Heading(v), Engine::Time::deltaTime() * m_TurretRotationMultiplier);
    m_TurretTransform->SetRotation(Engine::Mathf::AngleAxis(heading, Engine::Mathf::Up));
    // Uses the full 3D direction while the head stays level, so height counts against the aim: a
    // target 45 degrees up reaches 0.71 at best, under the default limit of 0.9.
    m_TargetDot = glm::dot(glm::normalize(v), m_TurretTransform->forward());
}

// A chosen target is kept until it passes the maximum distance or its object is gone. A nearer
// candidate does not replace it, and coming inside the minimum distance does not drop it.
void Turret::CheckRange()
{
    if (m_CurrentFollowTransform && m_TargetSqrDistance > m_MaxFiringSqrMagnitude)
    {
        m_CurrentFollowTransform.Reset();
        m_CurrentFollowTransformIndex = -1;
    }
    if (m_CurrentFollowTransform)
        return;
    float nearest = std::numeric_limits<float>::infinity();
    glm::vec3 here = transform().position();
    for (size_t i = 0; i < m_FollowTransforms.size(); ++i)
    {
        if (!m_FollowTransforms[i])
            continue;
        float d = SqrDistance(here, m_FollowTransforms[i]->position());
        // With the default band, candidates at 30, 20 and 10 units give 900, 400 and 100: the
        // first is over 625, the second is taken, the third replaces it. On a tie the earlier
        // entry stays.
        if (d >= m_MinFiringSqrMagnitude && d <= m_MaxFiringSqrMagnitude && d < nearest)
        {
            nearest = d;
            m_CurrentFollowTransform = m_FollowTransforms[i];
            m_CurrentFollowTransformIndex = static_cast<int>(i);
        }
    }
}

void Turret::Fire()
{
    if (!m_CurrentFollowTransform)
        return;
    if (m_CurrentFireTimerCount > 0)
    {
        // The timer runs only while there is a target, and the frame that brings it to zero still
        // returns, so the shot comes on the next Update at the earliest.
        m_CurrentFireTimerCount -= Engine::Time::deltaTime();
        return;
    }
    // A spent timer stays spent while the aim or the distance fails, so the shot is tried on the
    // first frame where both hold.
    if (m_TargetDot >= m_FireDotLimit && m_TargetSqrDistance >= m_SqrSafetyRange)
        Shoot();
}

void Turret::Shoot()
{
    glm::vec3 muzzle = m_ShellSource ? m_ShellSource->position() : transform().position();
    std::optional<glm::vec3> velocity = Shells::FiringLogic::CalculateFireVector(
        m_Shell.Get(), m_ActiveTargetPosition, muzzle, m_CurrentLaunchAngle);
    // Leaves before the timer is restarted, so the next Update may try again.
    if (!velocity || !m_Shell)
        return; // no arc reaches the target from here
    if (m_FiringAudioSource && m_FiringAudio)
        m_FiringAudioSource->PlayOneShot(m_FiringAudio);
    int seed = Engine::Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    Engine::GameObject& shellObject =
        world().Instantiate(m_Shell->gameObject(), muzzle, Engine::Mathf::Identity);
    if (auto* body = shellObject.GetComponent<Engine::Rigidbody>())
        body->SetVelocity(*velocity);
    if (auto* shell = shellObject.GetComponent<Shells::Shell>())
        shell->Setup(TankControllers::DamageOwner::TURRET,
                     gameObject().GetComponentInChildren<Engine::Collider>(), seed);
    // Settled before the muzzle flash, so a missing template costs the effect and logs an error
    // per shot but keeps the firing interval.
    ++m_ShotsFired;
    m_CurrentFireTimerCount = m_TurretFireTimer;
    m_CurrentLaunchAngle = m_MaxLaunchAngle;
    if (!m_MuzzleFlashTemplate)
    {
        Engine::Log::Error("<color=red>[hazards] Turret '" + gameObject().name() +
                           "': the muzzle flash (m_MuzzleFlashTemplate) is not assigned</color>");
        return;
    }
    Engine::GameObject& flash = world().Instantiate(*m_MuzzleFlashTemplate, m_ShellSource.Get());
    flash.transform().SetPosition(muzzle);
    flash.transform().SetRotation(
        Engine::Mathf::FromToRotation(Engine::Mathf::Up, glm::normalize(*velocity)));
}
} // namespace Vostrel::Hazards
