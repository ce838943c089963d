#pragma once
// A free-for-all in "Dunes" in play (see CombatMatch), with helpers to lay arena objects on the
// test field and to set off blasts of a chosen damage and owner.
#include "explosions/ExplosionSettings.h"
#include "game/combat/CombatMatch.h"

#include <memory>
#include <string>
#include <vector>

namespace VostrelTest
{
class ArenaMatch : public CombatMatch
{
protected:
    // An object made from a template, `offset` from the test field's centre.
    Engine::GameObject& Spawn(const std::string& templatePath, const glm::vec3& offset);
    template <typename T> T& SpawnWith(const std::string& templatePath, const glm::vec3& offset)
    {
        return *Spawn(templatePath, offset).GetComponent<T>();
    }
    // A blast of `damage` at its centre, falling to nothing 1 unit away.
    void Blast(const glm::vec3& at, float damage, int owner);
    // Puts a tank at a point of the world (not the field), facing +z.
    void PlaceAt(TankManager& tank, const glm::vec3& at);
    template <typename T> std::vector<T*> All() { return host().world().FindObjectsOfType<T>(); }

private:
    std::vector<std::unique_ptr<Vostrel::Explosions::ExplosionSettings>> m_Blasts;
};
} // namespace VostrelTest
