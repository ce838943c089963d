#pragma once
// Which effect and sound set an explosion shows.
#include <cstdint>

namespace Vostrel::Explosions
{
enum class ExplosionClass : int32_t
{
    Large = 0,
    Small = 1,
    ExtraLarge = 2,
    TankExplosion = 3,
    TurretExplosion = 4,
    BounceExplosion = 5,
    ClusterExplosion = 6,
    FiringExplosion = 7,
};
} // namespace Vostrel::Explosions
