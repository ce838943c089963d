#pragma once
// Slides a settled pickup towards the tanks within reach, faster the nearer they are; the
// pulls of every tank in range add up. Runs on the host; the pickup's transform carries it.
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"

#include <glm/vec3.hpp>
#include <vector>

namespace Engine
{
class Rigidbody;
}

namespace Vostrel::Pickups
{
class TankSeeker : public Engine::Net::NetworkBehaviourT<TankSeeker>
{
public:
    float m_MinMovementRate = 2;
    float m_MaxMovementRate = 10;
    float m_MaxAttractionRadius = 6;

    static void Reflect(Engine::Fields<TankSeeker>& f)
    {
        f.Field("m_MinMovementRate", &TankSeeker::m_MinMovementRate)
            .Field("m_MaxMovementRate", &TankSeeker::m_MaxMovementRate)
            .Field("m_MaxAttractionRadius", &TankSeeker::m_MaxAttractionRadius);
    }
    static void DeclareNetwork(Engine::Net::Schema<TankSeeker>&) {}

    void SetAttracted(bool attracted);
    bool canBeAttracted() const { return m_CanBeAttracted; }
    // The summed pull of the given tank positions on a pickup at `from`, in units per second.
    glm::vec3 Pull(const glm::vec3& from, const std::vector<glm::vec3>& tanks) const;

public: // engine callbacks
    void Start() override;
    void Update() override;

private:
    float m_MovementRateDifference = 0;
    float m_SqrMaxAttractionRadius = 0;
    Engine::Ref<Engine::Rigidbody> m_RigidBody;
    bool m_CanBeAttracted = false;
    // Where this frame's move puts the pickup: several frames may pass before a physics step
    // carries out a kinematic move.
    glm::vec3 m_Position{0.0f};
};
} // namespace Vostrel::Pickups
