#pragma once
// The ballistic solver: the launch velocity that lobs a shell from the muzzle onto an aim point.
#include <glm/vec3.hpp>
#include <optional>

namespace Vostrel::Shells
{
class Shell;

class FiringLogic
{
public:
    // Launch speed of the most recent solution on this device (turrets lead their targets with it).
    static inline float s_InitialVelocity = 0;

    // The launch velocity at `launchAngle` degrees of elevation whose arc under the world's gravity
    // (times the shell's speed modifier; 1 without a shell) passes through the target.
    // No shot (nullopt, s_InitialVelocity unchanged) when no real arc exists: the target lies
    // straight above or below the muzzle, on or above the line of the launch angle, or the angle
    // is not between 0 and 90 degrees.
    static std::optional<glm::vec3> CalculateFireVector(const Shell* shellToFire,
                                                        const glm::vec3& targetFirePosition,
                                                        const glm::vec3& firePosition, float launchAngle);
};
} // namespace Vostrel::Shells
