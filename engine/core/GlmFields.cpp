/*
 * Converts Euler degrees to a rotation through Mathf, whose header only this source needs.
 */
#include "core/GlmFields.h"

#include "core/Maths.h"

namespace Engine::Detail
{
glm::quat EulerDegreesToQuat(float x, float y, float z)
{
    return Mathf::Euler(x, y, z);
}
} // namespace Engine::Detail
