#pragma once
// Drives one tank over the ground: turns the hull toward the asked direction and pushes it
// along at the tank's speed. Simulated on the device with authority over the tank.
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine
{
class Rigidbody;
class AudioSource;
} // namespace Engine

namespace Vostrel::TankControllers
{
class TankManager;
class TankDisplay;

class TankMovement : public Engine::Net::NetworkBehaviourT<TankMovement>
{
public:
    enum class MovementMode : int32_t
    {
        Forward = 0,
        Backward = 0,
    };

    Engine::Ref<Engine::AudioSource> m_MovementAudio;
    float m_MaxPowerupDistance = 50;

    static void Reflect(Engine::Fields<TankMovement>& f);
    static void DeclareNetwork(Engine::Net::Schema<TankMovement>& s);

    float speed() const { return m_Speed; }
    float turnSpeed() const { return m_TurnSpeed; }
    float originalSpeed() const { return m_OriginalSpeed; }
    float originalTurnRate() const { return m_OriginalTurnRate; }
    Engine::Rigidbody* rigidbody();
    MovementMode currentMovementMode() const { return m_CurrentMovementMode; }
    const glm::vec3& velocity() const { return m_Velocity; }
    const glm::vec2& desiredDirection() const { return m_DesiredDirection; }
    bool isMoving() const;

    void Init(TankManager& manager);
    void SetDefaults();
    void SetDesiredMovementDirection(glm::vec2 moveDir);
    void DisableMovement();
    void EnableMovement();
    void SetAudioSourceActive(bool isActive);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

protected:
private:
    void OnBoostChange(float newPowerupDistance);
    void Turn(Engine::Rigidbody& body, float step);
    void Move(Engine::Rigidbody& body, float step);

    float m_OriginalSpeed = 0;
    float m_OriginalTurnRate = 0;
    float m_Speed = 12;
    float m_TurnSpeed = 180;
    float m_PowerupDistance = 0;
    Engine::Ref<Engine::Rigidbody> m_Rigidbody;
    Engine::Ref<TankDisplay> m_TankDisplay;
    glm::vec2 m_DesiredDirection{0.0f};
    glm::vec3 m_LastPosition{0.0f};
    MovementMode m_CurrentMovementMode = MovementMode::Forward;
    bool m_HadMovementInput = false;
    glm::vec3 m_Velocity{0.0f};
};
} // namespace Vostrel::TankControllers
