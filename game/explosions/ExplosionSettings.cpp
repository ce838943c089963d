/*
 * Registers the blast asset, binds its fields by name and refuses negative radii on loading.
 */
#include "explosions/ExplosionSettings.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_ASSET(Vostrel::Explosions::ExplosionSettings, "ExplosionSettings");

namespace Vostrel::Explosions
{
void ExplosionSettings::Reflect(Engine::Fields<ExplosionSettings>& f)
{
    f.Field("id", &ExplosionSettings::id)
        .Field("explosionClass", &ExplosionSettings::explosionClass)
        .Field("explosionRadius", &ExplosionSettings::explosionRadius)
        .Field("damage", &ExplosionSettings::damage)
        .Field("physicsRadius", &ExplosionSettings::physicsRadius)
        .Field("physicsForce", &ExplosionSettings::physicsForce)
        .Field("shakeMagnitude", &ExplosionSettings::shakeMagnitude);
}

// Zero is allowed and switches that part off, since ExplosionManager acts only on distances below
// the radius.
void ExplosionSettings::OnLoaded()
{
    // A negative radius would turn the falloff into a gain.
    if (explosionRadius < 0)
        throw Engine::ContentError(path(), "explosionRadius", "must not be negative");
    // ExplosionManager searches with the larger radius, so with radii of 3 and -1 it would still
    // search at 3 and the bad value would go unnoticed.
    if (physicsRadius < 0)
        throw Engine::ContentError(path(), "physicsRadius", "must not be negative");
}
} // namespace Vostrel::Explosions
