/*
 * Puts templates, blasts and tanks where an arena test wants them, converting between world points
 * and offsets from kField.
 */
#include "ArenaMatch.h"

#include "core/Maths.h"
#include "explosions/ExplosionManager.h"
#include "scene/World.h"

namespace VostrelTest
{
Engine::GameObject& ArenaMatch::Spawn(const std::string& templatePath, const glm::vec3& offset)
{
    Engine::World& world = host().world();
    return world.Instantiate(world.content().Template(templatePath), kField + offset,
                             Engine::Mathf::Identity);
}

void ArenaMatch::Blast(const glm::vec3& at, float damage, int owner)
{
    // The fixture keeps each settings object in its own allocation, so the reference given to
    // SpawnExplosion outlives this call and stays valid when the vector grows.
    auto& settings = *m_Blasts.emplace_back(std::make_unique<Vostrel::Explosions::ExplosionSettings>());
    settings.id = "testblast";
    settings.explosionClass = Vostrel::Explosions::ExplosionClass::Small;
    settings.explosionRadius = 1;
    settings.damage = damage;
    Vostrel::Explosions::ExplosionManager::s_Instance()->SpawnExplosion(at, Engine::Mathf::Up, nullptr, owner,
                                                                        settings, false);
}

void ArenaMatch::PlaceAt(TankManager& tank, const glm::vec3& at)
{
    // Place adds the field's centre itself, so it is taken off here.
    Place(tank, at - kField);
}
} // namespace VostrelTest
