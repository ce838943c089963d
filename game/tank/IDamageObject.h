#pragma once
// Anything explosions can hurt: tanks, mines, pickups, computer-driven tanks.
#include <glm/vec3.hpp>
#include <string>

namespace Vostrel::TankControllers
{
class IDamageObject
{
public:
    virtual ~IDamageObject() = default;

    virtual bool isAlive() const = 0;
    virtual glm::vec3 GetPosition() const = 0;
    virtual void Damage(float amount) = 0;
    // Called by the explosion just before Damage, so the victim knows whom to credit.
    virtual void SetDamagedBy(int playerNumber, const std::string& explosionId) = 0;
};

// Who owns a blast, besides a player number.
namespace DamageOwner
{
// Nobody to blame: a mine driven over, a landing pickup. The victim records it against
// itself, so the rules see a suicide.
inline constexpr int NO_PLAYER = -1;
// Turret shells: matches no tank, so a turret kill credits nobody.
inline constexpr int TURRET = 9999;
} // namespace DamageOwner
} // namespace Vostrel::TankControllers
