/*
 * Turns one explosion request into its consequences. SpawnExplosion settles who sees it, this
 * device directly or the others through an RPC from the host, and then LogicalExplosion deals
 * damage, pushes objects and shakes the camera. Awake claims the single instance and builds the
 * collision mask; Start copies the themed effects group, so VisualExplosion takes its templates
 * from that copy but asks the library for sounds. SpawnDebris is static and uses no manager state:
 * a shared seed makes the pieces scatter alike.
 */
#include "explosions/ExplosionManager.h"

#include "camera/ScreenShakeController.h"
#include "core/Maths.h"
#include "audio/AudioSource.h"
#include "core/Random.h"
#include "effects/ThemedEffectsLibrary.h"
#include "explosions/DebrisSettings.h"
#include "explosions/ExplosionSettings.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkServer.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "shells/PhysicsAffected.h"
#include "shells/Shell.h"
#include "tank/IDamageObject.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(Vostrel::Explosions::ExplosionManager, "ExplosionManager");

namespace Vostrel::Explosions
{
using Engine::Mathf::AngleAxis;
using Engine::Mathf::Up;

void ExplosionManager::Reflect(Engine::Fields<ExplosionManager>& f)
{
    f.Field("m_ExplosionScreenShakeDuration", &ExplosionManager::m_ExplosionScreenShakeDuration);
}

void ExplosionManager::DeclareNetwork(Engine::Net::Schema<ExplosionManager>& s)
{
    s.Rpc("RpcVisualExplosion", &ExplosionManager::RpcVisualExplosion);
}

void ExplosionManager::Awake()
{
    if (s_instance && s_instance.Get() != this)
    {
        world().Destroy(gameObject());
        return;
    }
    s_instance = this;
    // A blast neither damages nor pushes colliders on layers outside this mask.
    m_PhysicsMask =
        Engine::Layers::GetMask({"Players", "Projectiles", "Powerups", "DestructibleHazards", "Decorations"});
}

void ExplosionManager::OnDestroy()
{
    // A duplicate destroyed by Awake also comes through here and must not clear the reference to
    // the manager in use.
    if (s_instance.Get() == this)
        s_instance.Reset();
}

void ExplosionManager::SpawnExplosion(const glm::vec3& explosionPosition, const glm::vec3& explosionNormal,
                                      const Engine::GameObject* ignoreObject, int damageOwnerId,
                                      const ExplosionSettings& explosionConfig, bool clientOnly)
{
    // Only the position, normal and class are sent, not the settings; each receiver looks up the
    // template in its own effects group.
    if (clientOnly)
        VisualExplosion(explosionPosition, explosionNormal, explosionConfig.explosionClass);
    else if (Engine::Net::NetworkServer::active())
        SendRpc(&ExplosionManager::RpcVisualExplosion, explosionPosition, explosionNormal,
                explosionConfig.explosionClass);
    LogicalExplosion(explosionPosition, ignoreObject, damageOwnerId, explosionConfig);
}

void ExplosionManager::LogicalExplosion(const glm::vec3& position, const Engine::GameObject* ignoreObject,
                                        int damageOwnerId, const ExplosionSettings& config)
{
    // One query with the larger radius serves both effects, and each is tested against its own
    // radius below. With explosionRadius 3 and physicsRadius 5, an object at distance 4 is pushed
    // but not damaged.
    float radius = std::max(config.explosionRadius, config.physicsRadius);
    bool server = Engine::Net::NetworkServer::active();
    for (Engine::Collider* collider : Engine::Physics::OverlapSphere(position, radius, m_PhysicsMask))
    {
        Engine::GameObject& object = collider->gameObject();
        // A mine passes its own object here, so its blast passes over itself.
        if (&object == ignoreObject)
            continue;
        // From the object's origin, not the nearest point: a big hull counts from its middle.
        float d = glm::distance(position, collider->transform().position());

        // The strict comparison also keeps a zero radius out of the division below, since a
        // distance is never less than 0.
        if (server && d < config.explosionRadius)
        {
            auto* victim = object.GetComponentInParent<TankControllers::IDamageObject>();
            if (victim && victim->isAlive())
            {
                // With radius 4 and damage 100, a victim at distance 1 takes (4 - 1) / 4 * 100 =
                // 75.
                float amount = Engine::Mathf::Clamp01((config.explosionRadius - d) / config.explosionRadius) *
                               config.damage;
                // The owner must be recorded before the damage is dealt, because a victim may
                // settle the credit inside Damage. A mine does so and explodes at once, which
                // re-enters SpawnExplosion before this loop goes on.
                victim->SetDamagedBy(damageOwnerId, config.id);
                victim->Damage(amount);
            }
        }

        auto* pushable = object.GetComponentInParent<Shells::PhysicsAffected>();
        if (pushable && pushable->enabled() && d < config.physicsRadius)
        {
            // Each device pushes only what it simulates.
            auto* identity = object.GetComponentInParent<Engine::Net::NetworkIdentity>();
            // An object without a network identity has no authority to ask about, so this device
            // pushes it.
            if (!identity || identity->hasAuthority())
                pushable->ApplyForce(config.physicsForce, position, config.physicsRadius);
        }
    }
    // Runs once per blast, even when no collider was in reach.
    if (CameraControl::ScreenShakeController::s_InstanceExists())
        CameraControl::ScreenShakeController::s_Instance()->DoShake(position, config.shakeMagnitude,
                                                                    m_ExplosionScreenShakeDuration, 0, 1);
}

void ExplosionManager::RpcVisualExplosion(glm::vec3 explosionPosition, glm::vec3 explosionNormal,
                                          ExplosionClass explosionClass)
{
    VisualExplosion(explosionPosition, explosionNormal, explosionClass);
}

void ExplosionManager::Start()
{
    // Copied once, so a later change of the library's active group does not alter this manager's
    // templates. Without a library the group keeps its default contents.
    if (Effects::ThemedEffectsLibrary::s_InstanceExists())
        m_EffectsGroup = Effects::ThemedEffectsLibrary::s_Instance()->GetEffectsGroupForMap();
}

Engine::GameObject* ExplosionManager::EffectFor(ExplosionClass explosionClass) const
{
    switch (explosionClass)
    {
    case ExplosionClass::Large:
        return m_EffectsGroup.largeExplosion.Get();
    // A bounce borrows the small template but keeps its own number, so the library still picks
    // from the bouncy bomb sounds for it.
    case ExplosionClass::Small:
    case ExplosionClass::BounceExplosion:
        return m_EffectsGroup.smallExplosion.Get();
    case ExplosionClass::ExtraLarge:
        return m_EffectsGroup.extraLargeExplosion.Get();
    case ExplosionClass::TankExplosion:
        return m_EffectsGroup.tankExplosion.Get();
    case ExplosionClass::TurretExplosion:
        return m_EffectsGroup.turretExplosion.Get();
    case ExplosionClass::FiringExplosion:
        return m_EffectsGroup.firingExplosion.Get();
    default: // cluster pieces show nothing of their own; unknown classes from the wire neither
        return nullptr;
    }
}

void ExplosionManager::VisualExplosion(const glm::vec3& position, const glm::vec3& normal,
                                       ExplosionClass explosionClass)
{
    // Cluster pieces and class values not listed here leave before the event below, so its
    // handlers do not hear of them.
    switch (explosionClass)
    {
    case ExplosionClass::Large:
    case ExplosionClass::Small:
    case ExplosionClass::ExtraLarge:
    case ExplosionClass::TankExplosion:
    case ExplosionClass::TurretExplosion:
    case ExplosionClass::BounceExplosion:
    case ExplosionClass::FiringExplosion:
        break;
    default:
        return;
    }
    // A missing template skips only the effect and its sound; the event is still raised.
    if (Engine::GameObject* effect = EffectFor(explosionClass))
    {
        // A zero normal gives no direction to turn to, so Up stands in and the effect stays
        // upright.
        Engine::GameObject& shown = world().Instantiate(
            *effect, position, Engine::Mathf::FromToRotation(Up, glm::length(normal) > 0 ? normal : Up));
        auto* library = Effects::ThemedEffectsLibrary::s_Instance();
        if (auto* source = shown.GetComponentInChildren<Engine::AudioSource>(); source && library)
        {
            // Muzzle blasts and cluster pieces get no clip: they stay silent.
            Engine::AudioClip* clip = library->GetRandomExplosionSound(static_cast<int>(explosionClass));
            // Set even when null, so the source does not keep a clip that came with the template.
            source->SetClip(clip);
            if (clip)
                source->Play();
        }
    }
    if (visualExplosionShown.HasHandlers())
        visualExplosionShown(position, explosionClass);
}

void ExplosionManager::SpawnDebris(const glm::vec3& spawnPos, const glm::vec3& normalVector,
                                   int damageOwnerId, Engine::Collider* ignoreCollider,
                                   const DebrisSettings* settings, int randSeed)
{
    if (!settings || !settings->debrisTemplate)
        return;
    Engine::World& world = Engine::World::Current();
    // The count is drawn first, then a tilt and a speed for each piece. Adding or reordering draws
    // changes the pattern that a given seed produces.
    auto saved = Engine::Random::GetState();
    Engine::Random::Seed(static_cast<uint32_t>(randSeed));

    // The cross product gives a level axis at right angles to the normal. It shrinks to nothing as
    // the normal nears Up, so for a unit normal within about 37 degrees of Up (dot 0.8 or more)
    // Right is used instead.
    glm::vec3 tiltAxis =
        glm::dot(normalVector, Up) < 0.8f ? glm::cross(normalVector, Up) : Engine::Mathf::Right;
    int count = Engine::Random::Range(settings->minSpawns, settings->maxSpawns);
    // One piece would divide the turn by zero: it simply takes no turn.
    float spacing = count > 1 ? 360.0f / static_cast<float>(count - 1) : 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float tilt = Engine::Random::Range(0.0f, settings->maxUpAngle);
        // The order matters: the tilt first leans the direction off the normal, then the turn
        // about the normal spreads the leaned directions around it. Turning first would leave the
        // normal unchanged and lean all pieces along one plane. With 5 pieces the spacing is 90,
        // so the piece at i = 2 turns 180 degrees.
        glm::vec3 dir = AngleAxis(spacing * static_cast<float>(i), normalVector) *
                        (AngleAxis(tilt, tiltAxis) * normalVector);
        float speed = Engine::Random::Range(settings->minForce, settings->maxForce);

        Engine::GameObject& piece =
            world.Instantiate(*settings->debrisTemplate, spawnPos, Engine::Mathf::Identity);
        piece.transform().SetRotation(Engine::Mathf::LookRotation(dir));
        glm::vec3 velocity = dir * speed;
        if (auto* body = piece.GetComponent<Engine::Rigidbody>())
        {
            // At a speed of 10 and a fixed step of 0.02 seconds the piece starts 0.2 units out
            // along its path.
            body->SetVelocity(velocity);
            // One step ahead, out of the surface it came from.
            body->SetPosition(spawnPos + velocity * Engine::Time::fixedDeltaTime());
        }
        // Plain debris skips this; a cluster piece takes on the owner, ignored collider and seed
        // of the call that released it.
        if (auto* shell = piece.GetComponent<Shells::Shell>())
            shell->Setup(damageOwnerId, ignoreCollider, randSeed);
    }
    // Nothing returns between the save and this line; a new early exit would have to restore the
    // state as well.
    Engine::Random::SetState(saved);
}
} // namespace Vostrel::Explosions
