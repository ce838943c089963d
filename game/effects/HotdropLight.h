#pragma once
// The marker of a crate drop: a light beam and a crate falling along a slanted path onto the
// landing spot (its object's position). The host draws the two fall angles, which travel to
// every device; the marker's animation drives m_DropRatio, so the fall looks the same everywhere.
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <glm/vec3.hpp>

namespace Engine
{
class AnimationPlayer;
}

namespace Vostrel::FX
{
class HotdropLight : public Engine::Net::NetworkBehaviourT<HotdropLight>
{
public:
    // Direction draws before the marker gives up on a slant and falls straight down.
    static constexpr int MAX_DIRECTION_DRAWS = 32;

    float m_DropTime = 5;
    float m_DropAnglePitch = 0;
    float m_DropAngleYaw = 0;
    float m_DropRatio = 0; // driven by the animation: 0 in the sky, 1 on the ground
    Engine::Ref<Engine::GameObject> m_DropObject;
    float m_DropHeight = 25;

    static void Reflect(Engine::Fields<HotdropLight>& f);
    static void DeclareNetwork(Engine::Net::Schema<HotdropLight>& s);

    float dropTime() const { return m_DropTime; }
    const glm::vec3& dropStartPosition() const { return m_DropStartPosition; }
    // "Up" turned by the pitch and the yaw.
    static glm::vec3 FallDirection(float pitch, float yaw);

public: // engine callbacks
    void Start() override;
    void Update() override;

private:
    void DrawDirection();
    bool Finished() const;
    void PlaceCrate();
    // The crate's place at every tenth of its fall, so devices can compare their paths.
    void ReportFall(const glm::vec3& crate);

    glm::vec3 m_DropStartPosition{0.0f};
    Engine::Ref<Engine::AnimationPlayer> m_MyAnimator;
    float m_StartTime = 0;
    int m_NextFallReport = 0; // in tenths of the fall
};
} // namespace Vostrel::FX
