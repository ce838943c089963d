/*
 * A plain record for a special projectile, filled through Reflect and handed out by
 * SpecialProjectileLibrary, which finds it by its position in the list and not by its id.
 */
#pragma once
// One special projectile of the projectile library.
#include "audio/AudioClip.h"
#include "core/ColorFields.h"
#include "core/Fields.h"
#include "render/TextureFields.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <memory>
#include <string>
#include <vector>

namespace Vostrel::Data
{
struct ProjectileDefinition
{
    std::string id;
    std::string name;
    std::shared_ptr<Engine::Texture> weaponIcon;
    Engine::Ref<Engine::GameObject> projectileTemplate; // a physics body carrying a Shell
    Engine::Color weaponColor = Engine::Color::white;
    // May hold several clips, one of which is drawn for a shot's sound. An empty list makes
    // SpecialProjectileLibrary::GetFireSoundForIndex throw an IndexError.
    std::vector<Engine::Ref<Engine::AudioClip>> fireSound;

    static void Reflect(Engine::Fields<ProjectileDefinition>& f)
    {
        f.Field("id", &ProjectileDefinition::id)
            .Field("name", &ProjectileDefinition::name)
            .Field("weaponIcon", &ProjectileDefinition::weaponIcon)
            .Field("projectileTemplate", &ProjectileDefinition::projectileTemplate)
            .Field("weaponColor", &ProjectileDefinition::weaponColor)
            .Field("fireSound", &ProjectileDefinition::fireSound);
    }
};
} // namespace Vostrel::Data
