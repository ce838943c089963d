#pragma once
// Drives a tank over the ground: turns the hull toward the requested direction and pushes it
// along at the tank's speed on the device that controls it, runs the nitro boost (its budget
// counted down on the host), keeps a camera shake running while boosting and plays the engine.
#include "core/Event.h"
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "physics/Rigidbody.h"
#include "scene/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine
{
class AudioClip;
class AudioSource;
} // namespace Engine

namespace Vostrel::TankControllers
{
class TankDisplay;
class TankManager;

class TankMovement : public Engine::Net::NetworkBehaviourT<TankMovement>
{
public:
    // Both names carry 0: a tank's mode is always 0 (the camera's look-ahead multiplies by it).
    enum class MovementMode : int
    {
        Forward = 0,
        Backward = 0,
    };

    Engine::Ref<Engine::AudioSource> m_MovementAudio;
    Engine::Ref<Engine::AudioClip> m_EngineIdling;
    Engine::Ref<Engine::AudioClip> m_EngineDriving;
    Engine::Ref<Engine::AudioClip> m_EngineStartDriving;
    Engine::Ref<Engine::AudioClip> m_NitroDriving;
    float m_NitroShakeMagnitude = 0;
    float m_MaxPowerupDistance = 50;
    // The sphere that keeps the hull out of the scenery as it moves.
    float m_HullProbeRadius = 0.9f;
    float m_HullProbeHeight = 0.6f;

    Engine::Event<float> nitroChanged; // budget / cap, whenever the budget changes

    static void Reflect(Engine::Fields<TankMovement>& f);
    static void DeclareNetwork(Engine::Net::Schema<TankMovement>& s);

    void Init(TankManager& manager);
    void SetDefaults();
    // From the active input module, every frame the player steers; longer than 1 is normalised.
    void SetDesiredMovementDirection(glm::vec2 moveDir);
    void DisableMovement();
    void EnableMovement();
    // Host, from the nitro pickup: multiplies the speeds once per boost, adds to the budget.
    void SetMovementPowerupVariables(float effectiveDistance, float speedBoostRatio, float turnBoostRatio);
    void SetAudioSourceActive(bool isActive);
    void OnBoostChange(float newPowerupDistance);

    float speed() const { return m_Speed; }
    float turnSpeed() const { return m_TurnSpeed; }
    float originalSpeed() const { return m_OriginalSpeed; }
    float originalTurnRate() const { return m_OriginalTurnRate; }
    float powerupDistance() const { return m_PowerupDistance; }
    Engine::Rigidbody* rigidbody() const { return m_Rigidbody.Get(); }
    MovementMode currentMovementMode() const { return m_CurrentMovementMode; }
    const glm::vec2& desiredDirection() const { return m_DesiredDirection; }
    // Displacement over the last physics step (not divided by time).
    const glm::vec3& velocity() const { return m_Velocity; }
    // The player is asking to move, whether or not the tank does.
    bool isMoving() const { return glm::dot(m_DesiredDirection, m_DesiredDirection) > 0.01f; }

    // Heading in degrees of a ground direction (x world x, y world z): 0 faces +z, 90 faces +x.
    static float Heading(const glm::vec2& direction);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void CountDownNitro();
    void TurnAndMove(float dt);
    glm::vec3 Unblocked(const glm::vec3& move) const;
    void BoostShakeStep();
    void EngineSoundStep();
    void SwitchClip(const Engine::Ref<Engine::AudioClip>& clip, bool loop);
    void SetSpeeds(float speed, float turnSpeed);
    void SetPowerupDistance(float distance);
    Engine::Rigidbody* LazyLoadRigidbody();

    float m_OriginalSpeed = 0;
    float m_OriginalTurnRate = 0;
    float m_Speed = 12;
    float m_TurnSpeed = 180;
    Engine::Ref<Engine::Rigidbody> m_Rigidbody;
    Engine::Ref<TankDisplay> m_TankDisplay;
    glm::vec2 m_DesiredDirection{0.0f};
    float m_PowerupDistance = 0;
    int m_BoostShakeId = -1;
    glm::vec3 m_LastPosition{0.0f};
    MovementMode m_CurrentMovementMode = MovementMode::Forward;
    bool m_HadMovementInput = false;
    glm::vec3 m_Velocity{0.0f};
    Engine::RigidbodyConstraints m_OriginalConstrains = Engine::RigidbodyConstraints::None;
    uint32_t m_SceneryMask = 0;
    static constexpr float SKIN = 0.05f;
};
} // namespace Vostrel::TankControllers
