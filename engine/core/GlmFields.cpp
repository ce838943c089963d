#include "core/GlmFields.h"

namespace Engine::Detail
{
// Z first, then X, then Y, as the rest of the engine composes Euler angles.
glm::quat EulerDegreesToQuat(float x, float y, float z)
{
    glm::quat qx = glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
    return qy * qx * qz;
}
} // namespace Engine::Detail
