/*
 * Flies one shell from launch to removal. Setup has to follow Awake, because it uses the cached
 * body, and the launch velocity, because it turns the shell to face it. Update then aims and rolls
 * the shell, while each handled collision spawns effects and either destroys the shell or reflects
 * it and spends a bounce. A collision sets m_Exploded and a later Update clears it, so several
 * contacts between two frames count as one impact.
 */
#include "shells/Shell.h"

#include "core/GlmFields.h"
#include "core/Maths.h"
#include "explosions/DebrisSettings.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "physics/Collider.h"
#include "physics/Collision.h"
#include "physics/ConstantForce.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "render/TrailRenderer.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "scene/World.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Shells::Shell, "Shell");

namespace Vostrel::Shells
{
using Engine::Mathf::Up;

void Shell::Reflect(Engine::Fields<Shell>& f)
{
    f.Field("m_ExplosionSettings", &Shell::m_ExplosionSettings)
        .Field("m_BounceExplosionSettings", &Shell::m_BounceExplosionSettings)
        .Field("m_SpawnedDebris", &Shell::m_SpawnedDebris)
        .Field("m_Bounces", &Shell::m_Bounces)
        .Field("m_BounceForceDecay", &Shell::m_BounceForceDecay)
        .Field("m_BounceAdditionalForce", &Shell::m_BounceAdditionalForce)
        .Field("m_MinY", &Shell::m_MinY)
        .Field("m_SpeedModifier", &Shell::m_SpeedModifier)
        .Field("m_Spin", &Shell::m_Spin)
        .Field("m_IgnoreColliderFixedFrames", &Shell::m_IgnoreColliderFixedFrames);
}

void Shell::Awake()
{
    m_CachedRigidBody = GetComponent<Engine::Rigidbody>();
    for (Engine::TrailRenderer* trail : gameObject().GetComponentsInChildren<Engine::TrailRenderer>(true))
        m_ShellTrails.emplace_back(trail);
}

void Shell::Setup(int owningPlayerId, Engine::Collider* ignoreCollider, int seed)
{
    m_OwningPlayerId = owningPlayerId;
    if (ignoreCollider)
        IgnoreTemporarily(ignoreCollider);
    m_RandSeed = seed;
    if (m_SpeedModifier != 1.0f && m_CachedRigidBody)
    {
        // The solver aimed with gravity x m_SpeedModifier; make the shell fall that way.
        auto* force = gameObject().AddComponent<Engine::ConstantForce>();
        // Ordinary gravity already supplies one share, so only the difference is added: a modifier
        // of 2 adds one more weight downwards, 0.5 adds half a weight upwards. The factor of mass
        // makes the acceleration the same for light and heavy shells.
        force->SetForce(Engine::Physics::gravity() * m_CachedRigidBody->mass() * (m_SpeedModifier - 1.0f));
    }
    FaceVelocity();
}

void Shell::FixedUpdate()
{
    if (!m_TempIgnoreCollider)
        return;
    // Counts physics steps, not frames: a count of 2 drops to 1 on the first step and ends the
    // ignoring on the second.
    if (--m_TempIgnoreColliderTime <= 0)
        StopIgnoring();
}

void Shell::Update()
{
    if (m_CachedRigidBody)
    {
        glm::vec3 velocity = m_CachedRigidBody->velocity();
        // The roll grows with distance: at 10 units per second, a 0.02 s frame and a spin of 720,
        // it advances 144 degrees. Wrapping at 360 keeps the float small and precise.
        m_CurrentSpinRot = Engine::Mathf::Repeat(
            m_CurrentSpinRot + m_Spin * Engine::Time::deltaTime() * glm::length(velocity), 360.0f);
        // A zero velocity has no direction to look along, so a resting shell keeps its last
        // rotation. The roll is the right-hand factor, which applies it about the shell's own
        // forward axis.
        if (glm::dot(velocity, velocity) > 0.0f)
            transform().SetRotation(Engine::Mathf::LookRotation(velocity) *
                                    Engine::Mathf::AngleAxis(m_CurrentSpinRot, Engine::Mathf::Forward));
    }
    // Falling to m_MinY removes the shell without an explosion.
    if (transform().position().y <= m_MinY)
        world().Destroy(gameObject());
    else
        m_Exploded = false;
}

void Shell::OnCollisionEnter(const Engine::Collision& collision)
{
    if (m_Exploded)
        return;
    glm::vec3 normal = collision.contactCount() > 0 ? collision.GetContact(0).normal : Up;
    glm::vec3 point = collision.contactCount() > 0 ? collision.GetContact(0).point : transform().position();
    // Chosen before m_Bounces is lowered: with one bounce left this impact uses the bounce
    // settings and the next one the final settings.
    Explosions::ExplosionSettings* settings =
        (m_Bounces <= 0 ? m_ExplosionSettings : m_BounceExplosionSettings).Get();

    if (auto* manager = Explosions::ExplosionManager::s_Instance())
    {
        // Centred on the shell, not on the contact.
        if (settings)
            manager->SpawnExplosion(transform().position(), normal, &gameObject(), m_OwningPlayerId,
                                    *settings, false);
        Explosions::ExplosionManager::SpawnDebris(point, normal, m_OwningPlayerId, collision.collider,
                                                  m_SpawnedDebris.Get(), m_RandSeed);
    }

    if (m_Bounces <= 0)
        world().Destroy(gameObject());
    else
    {
        --m_Bounces;
        // The incoming velocity comes from the collision, not from the body. With the default
        // values, (10, -10, 0) on flat ground reflects to (10, 10, 0), is scaled to (10.5, 10.5,
        // 0) and leaves as (10.5, 11.5, 0).
        if (m_CachedRigidBody)
            m_CachedRigidBody->SetVelocity(Engine::Mathf::Reflect(-collision.relativeVelocity, normal) *
                                               m_BounceForceDecay +
                                           m_BounceAdditionalForce);
        // Only one ignored collider is remembered, so the previous pair must be restored before
        // the new one overwrites it; otherwise it would stay ignored.
        StopIgnoring();
        IgnoreTemporarily(collision.collider);
    }
    m_Exploded = true;
}

void Shell::OnDestroy()
{
    // Leave the trails behind to fade out on their own.
    for (auto& trail : m_ShellTrails)
    {
        // A trail on the shell's own object cannot be detached from it and goes with the shell.
        if (!trail || &trail->gameObject() == &gameObject())
            continue;
        trail->transform().SetParent(nullptr);
        trail->SetAutodestruct(true);
    }
}

void Shell::FaceVelocity()
{
    if (!m_CachedRigidBody)
        return;
    glm::vec3 velocity = m_CachedRigidBody->velocity();
    if (glm::dot(velocity, velocity) > 0.0f)
        transform().SetRotation(Engine::Mathf::LookRotation(velocity));
}

void Shell::IgnoreTemporarily(Engine::Collider* collider)
{
    Engine::Collider* own = OwnCollider();
    if (!collider || !own)
        return;
    Engine::Physics::IgnoreCollision(*own, *collider, true);
    m_TempIgnoreCollider = collider;
    m_TempIgnoreColliderTime = m_IgnoreColliderFixedFrames;
}

void Shell::StopIgnoring()
{
    Engine::Collider* own = OwnCollider();
    if (m_TempIgnoreCollider && own)
        Engine::Physics::IgnoreCollision(*own, *m_TempIgnoreCollider, false);
    m_TempIgnoreCollider.Reset();
}

Engine::Collider* Shell::OwnCollider() const
{
    return GetComponent<Engine::Collider>();
}
} // namespace Vostrel::Shells
