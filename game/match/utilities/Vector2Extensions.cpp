/*
 * Rotates a vector about the origin after converting degrees to radians; (1, 0) turned by 90
 * becomes about (0, 1).
 */
#include "match/utilities/Vector2Extensions.h"

#include <cmath>

namespace Vostrel::Vector2Extensions
{
Engine::Vector2 Rotate(const Engine::Vector2& vector, float degrees)
{
    const float radians = degrees * 0.017453292f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return Engine::Vector2(vector.x * cosine - vector.y * sine, vector.y * cosine + vector.x * sine);
}
} // namespace Vostrel::Vector2Extensions
