/*
 * Registers the debris asset, binds its fields by name and rejects spawn counts that cannot form a
 * range.
 */
#include "explosions/DebrisSettings.h"

#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"

ENGINE_REGISTER_ASSET(Vostrel::Explosions::DebrisSettings, "DebrisSettings");

namespace Vostrel::Explosions
{
void DebrisSettings::Reflect(Engine::Fields<DebrisSettings>& f)
{
    f.Field("debrisTemplate", &DebrisSettings::debrisTemplate)
        .Field("minSpawns", &DebrisSettings::minSpawns)
        .Field("maxSpawns", &DebrisSettings::maxSpawns)
        .Field("minForce", &DebrisSettings::minForce)
        .Field("maxForce", &DebrisSettings::maxForce)
        .Field("maxUpAngle", &DebrisSettings::maxUpAngle);
}

void DebrisSettings::OnLoaded()
{
    // Together with the next check this keeps maxSpawns from being negative too.
    if (minSpawns < 0)
        throw Engine::ContentError(path(), "minSpawns", "must not be negative");
    // Equal counts pass; a minimum of 2 with a maximum of 1 is refused.
    if (maxSpawns < minSpawns)
        throw Engine::ContentError(path(), "maxSpawns", "must not be below minSpawns");
}
} // namespace Vostrel::Explosions
