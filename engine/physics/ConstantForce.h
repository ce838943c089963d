#pragma once
// Pushes the Rigidbody on its object with the same force and torque every step.
#include "core/GlmFields.h"
#include "scene/Component.h"

#include <glm/vec3.hpp>

namespace Engine
{
class ConstantForce : public Component
{
public:
    const glm::vec3& force() const { return m_Force; } // world space, newtons
    void SetForce(const glm::vec3& force) { m_Force = force; }
    const glm::vec3& relativeForce() const { return m_RelativeForce; } // body space
    void SetRelativeForce(const glm::vec3& force) { m_RelativeForce = force; }
    const glm::vec3& torque() const { return m_Torque; }
    void SetTorque(const glm::vec3& torque) { m_Torque = torque; }
    const glm::vec3& relativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(const glm::vec3& torque) { m_RelativeTorque = torque; }

    static void Reflect(Fields<ConstantForce>& f);

    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 m_Force{0.0f};
    glm::vec3 m_RelativeForce{0.0f};
    glm::vec3 m_Torque{0.0f};
    glm::vec3 m_RelativeTorque{0.0f};
};
} // namespace Engine
