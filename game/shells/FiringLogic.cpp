/*
 * Solves for the speed that carries a shell from firePosition to the target at a fixed launch
 * angle in degrees, and returns the velocity vector, or nothing when no usable speed exists. The
 * speed is also left in s_InitialVelocity, which is not touched on failure.
 */
#include "shells/FiringLogic.h"

#include "core/Maths.h"
#include "physics/Physics.h"
#include "shells/Shell.h"

#include <cmath>

namespace Vostrel::Shells
{
std::optional<glm::vec3> FiringLogic::CalculateFireVector(const Shell* shellToFire,
                                                          const glm::vec3& targetFirePosition,
                                                          const glm::vec3& firePosition, float launchAngle)
{
    glm::vec3 flat(targetFirePosition.x - firePosition.x, 0.0f, targetFirePosition.z - firePosition.z);
    float d = glm::length(flat);
    float g = std::abs(Engine::Physics::gravity().y) * (shellToFire ? shellToFire->speedModifier() : 1.0f);

    float theta = launchAngle * Engine::Mathf::Deg2Rad;
    float cosTheta = std::cos(theta);
    float sinTheta = std::sin(theta);
    // Zero or negative when the target lies on or above the straight launch line, which no speed
    // can reach. For 45 degrees, equal heights, d = 10 and g = 10 it is about 14.14, and the speed
    // comes to 10.
    float under = 2.0f * d * sinTheta + 2.0f * (firePosition.y - targetFirePosition.y) * cosTheta;
    if (d <= 0.0f || cosTheta <= 0.0f || under <= 0.0f || g <= 0.0f)
        return std::nullopt;

    float speed = d * std::sqrt(g) * std::sqrt(1.0f / cosTheta) / std::sqrt(under);
    if (!std::isfinite(speed))
        return std::nullopt;
    s_InitialVelocity = speed;

    glm::vec3 direction = flat / d;
    return (direction * cosTheta + Engine::Mathf::Up * sinTheta) * speed;
}
} // namespace Vostrel::Shells
