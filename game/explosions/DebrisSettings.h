#pragma once
// Pieces an impact throws out (a data asset); a piece carrying a Shell makes a cluster munition.
#include "core/Fields.h"
#include "scene/Asset.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"

namespace Vostrel::Explosions
{
class DebrisSettings : public Engine::Asset
{
public:
    Engine::Ref<Engine::GameObject> debrisTemplate;
    int minSpawns = 0; // pieces: uniform in [minSpawns, maxSpawns)
    int maxSpawns = 0;
    float minForce = 0; // launch speed of a piece: uniform in [minForce, maxForce]
    float maxForce = 0;
    float maxUpAngle = 0; // degrees away from the surface normal

    static void Reflect(Engine::Fields<DebrisSettings>& f);
    void OnLoaded() override;
};
} // namespace Vostrel::Explosions
