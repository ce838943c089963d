#pragma once
// Lets explosions push the rigid body on this object.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <glm/vec3.hpp>

namespace Engine
{
class Rigidbody;
}

namespace Vostrel::Shells
{
class PhysicsAffected : public Engine::Behaviour
{
public:
    // Lifts the apparent centre of a blast so that the push also raises the object.
    float m_UpwardsModifier = 0;

    static void Reflect(Engine::Fields<PhysicsAffected>& f);

    // `force` at `position`, falling off linearly to nothing at `radius`.
    void ApplyForce(float force, const glm::vec3& position, float radius);

    void Awake() override;

private:
    Engine::Ref<Engine::Rigidbody> m_Rigidbody;
};
} // namespace Vostrel::Shells
