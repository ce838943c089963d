#pragma once
// Base of joints: ties the Rigidbody on this object to a connected body, or to
// the world when none is set. Destroying the component releases the bodies.
#include "core/GlmFields.h"
#include "scene/Component.h"
#include "scene/Ref.h"

#include <glm/vec3.hpp>
#include <limits>

namespace Engine
{
class Rigidbody;
namespace Physics::Detail
{
class Simulation;
struct JointState;
} // namespace Physics::Detail

class Joint : public Component
{
public:
    Rigidbody* connectedBody() const { return m_ConnectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    // Anchor in this body's space; the connected anchor is in the connected body's
    // space, or in world space when connected to the world.
    const glm::vec3& anchor() const { return m_Anchor; }
    void SetAnchor(const glm::vec3& anchor);
    const glm::vec3& connectedAnchor() const { return m_ConnectedAnchor; }
    void SetConnectedAnchor(const glm::vec3& anchor);
    bool autoConfigure() const { return m_AutoConfigureConnectedAnchor; }
    void SetAutoConfigure(bool automatic);
    float breakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    bool isBroken() const { return m_Broken; }

    static void Reflect(Fields<Joint>& f);

    void OnEnable() override;
    void OnDisable() override;

protected:
    void Changed();

    Ref<Rigidbody> m_ConnectedBody;
    glm::vec3 m_Anchor{0.0f};
    glm::vec3 m_ConnectedAnchor{0.0f};
    // Work the connected anchor out from the current poses when the joint forms.
    bool m_AutoConfigureConnectedAnchor = true;
    float m_BreakForce = std::numeric_limits<float>::max(); // unbreakable (finite, so it survives JSON)

private:
    friend class Physics::Detail::Simulation;
    Physics::Detail::JointState* m_State = nullptr;
    Physics::Detail::Simulation* m_Sim = nullptr;
    bool m_Broken = false;
};
} // namespace Engine
