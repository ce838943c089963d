#pragma once
// Drives the physics body of an NPC vehicle along an authored waypoint route: it heads for the
// nearest waypoint, and each waypoint it touches hands it on to the next. It turns and moves
// its body every physics step; it never plans a path of its own.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "singleplayer/navigation/NavigationState.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine
{
class Rigidbody;
class Transform;
} // namespace Engine

namespace Vostrel::Rules::SinglePlayer
{
class Navigator : public Engine::Behaviour
{
public:
    float m_RotationSpeed = 0.5f;   // radians per second
    float m_MoveSpeed = 3;          // units per second
    float m_AngleTolerance = 0.99f; // cosine of the heading error that counts as aligned
    float m_TurningMoveSpeedFactor = 0.8f;
    bool m_UseDotProductInTurnMovement = true;

    static void Reflect(Engine::Fields<Navigator>& f)
    {
        f.Field("m_RotationSpeed", &Navigator::m_RotationSpeed)
            .Field("m_MoveSpeed", &Navigator::m_MoveSpeed)
            .Field("m_AngleTolerance", &Navigator::m_AngleTolerance)
            .Field("m_TurningMoveSpeedFactor", &Navigator::m_TurningMoveSpeedFactor)
            .Field("m_UseDotProductInTurnMovement", &Navigator::m_UseDotProductInTurnMovement);
    }

    NavigationState state() const { return m_State; }
    Engine::Transform* target() const { return m_Target.Get(); }
    float dotValue() const { return m_DotValue; }

    void SetTarget(Engine::Transform* target);
    void SetComplete() { m_State = NavigationState::Complete; }
    // One step at the configured speeds, over the physics step.
    void Turn();
    void Move() { Move(m_MoveSpeed); }

    void Update() override;
    void FixedUpdate() override;

protected:
    void Awake() override;

private:
    void FindNearestWaypoint();
    void Move(float speed);

    Engine::Ref<Engine::Transform> m_Target;
    NavigationState m_State = NavigationState::StartUp;
    float m_DotValue = 0;
    Engine::Ref<Engine::Rigidbody> m_MovingRigidBody;
    // This step's pose: moves asked for land only when the step runs.
    glm::vec3 m_StepPosition{0.0f};
    glm::quat m_StepRotation{1, 0, 0, 0};
};
} // namespace Vostrel::Rules::SinglePlayer
