#pragma once
// One kind of blast: its weapon name, look, damage and push (a data asset, content/assets/explosions/).
#include "core/Fields.h"
#include "explosions/ExplosionClass.h"
#include "scene/Asset.h"

#include <string>

namespace Vostrel::Explosions
{
class ExplosionSettings : public Engine::Asset
{
public:
    std::string id; // the weapon name credited with a kill
    ExplosionClass explosionClass = ExplosionClass::Large;
    float explosionRadius = 0;
    float damage = 0; // at the centre, falling off linearly to nothing at explosionRadius
    float physicsRadius = 0;
    float physicsForce = 0;
    float shakeMagnitude = 0;

    static void Reflect(Engine::Fields<ExplosionSettings>& f);
    void OnLoaded() override;
};
} // namespace Vostrel::Explosions
