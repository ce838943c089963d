/*
 * Evaluates one spline segment and its slope as weighted sums of the four points, using matching
 * cubic and quadratic weights.
 */
#include "match/utilities/MathUtilities.h"

namespace Vostrel::Utilities::MathUtilities
{
Engine::Vector3 CatmullRom(const Engine::Vector3& previous, const Engine::Vector3& start,
                           const Engine::Vector3& end, const Engine::Vector3& next, float normalizedProgress)
{
    const float t = normalizedProgress;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The weights add up to 1 for every t. At t = 0.5 they are -0.0625, 0.5625, 0.5625 and
    // -0.0625.
    return previous * (t2 - 0.5f * t3 - 0.5f * t) + start * (1.5f * t3 - 2.5f * t2 + 1.0f) +
           end * (0.5f * t + 2.0f * t2 - 1.5f * t3) + next * (0.5f * t3 - 0.5f * t2);
}

Engine::Vector3 CatmullRomDerivative(const Engine::Vector3& previous, const Engine::Vector3& start,
                                     const Engine::Vector3& end, const Engine::Vector3& next,
                                     float normalizedProgress)
{
    const float t = normalizedProgress;
    const float t2 = t * t;
    // At t = 0 this gives half of (end - previous), at t = 1 half of (next - start).
    return previous * (2.0f * t - 1.5f * t2 - 0.5f) + start * (4.5f * t2 - 5.0f * t) +
           end * (4.0f * t - 4.5f * t2 + 0.5f) + next * (1.5f * t2 - t);
}
} // namespace Vostrel::Utilities::MathUtilities
