#pragma once
// Uniform Catmull-Rom spline (tension one half) through start and end, shaped by their neighbours.
#include "core/Maths.h"

namespace Vostrel::Utilities::MathUtilities
{
// normalizedProgress is 0 at start and 1 at end.
Engine::Vector3 CatmullRom(const Engine::Vector3& previous, const Engine::Vector3& start,
                           const Engine::Vector3& end, const Engine::Vector3& next, float normalizedProgress);
// The curve's derivative with respect to normalizedProgress.
Engine::Vector3 CatmullRomDerivative(const Engine::Vector3& previous, const Engine::Vector3& start,
                                     const Engine::Vector3& end, const Engine::Vector3& next,
                                     float normalizedProgress);
} // namespace Vostrel::Utilities::MathUtilities
