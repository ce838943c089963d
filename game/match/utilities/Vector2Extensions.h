#pragma once
#include "core/Maths.h"

namespace Vostrel::Vector2Extensions
{
// Counter-clockwise rotation for positive degrees.
Engine::Vector2 Rotate(const Engine::Vector2& vector, float degrees);
} // namespace Vostrel::Vector2Extensions
