#pragma once
// One entry of a crate spawner's drop table.
#include "core/Fields.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <string>

namespace Vostrel::Pickups
{
struct PowerupDefinition
{
    std::string name;
    Engine::Ref<Engine::GameObject> powerupTemplate; // carries a pickup
    int dropWeighting = 1;                           // relative chance

    static void Reflect(Engine::Fields<PowerupDefinition>& f)
    {
        f.Field("name", &PowerupDefinition::name)
            .Field("powerupTemplate", &PowerupDefinition::powerupTemplate)
            .Field("dropWeighting", &PowerupDefinition::dropWeighting);
    }
};
} // namespace Vostrel::Pickups
