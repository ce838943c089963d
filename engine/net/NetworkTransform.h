#pragma once
// Synchronises an object's position, rotation and velocity on the unreliable channel.
// It follows authority: a client-authority object is simulated on its owner, whose
// poses go to the server (applied there in fixed steps) and from the server to every
// other client; a server-authoritative object is simulated on the server. A copy that only
// follows received poses and has a Rigidbody is made kinematic and moved with
// MovePosition/MoveRotation in the fixed steps, so it pushes and is hit but is not simulated;
// its body's velocity reads as the received one.
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "net/PoseCodec.h"

#include <deque>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine
{
class Rigidbody;
}

namespace Engine::Net
{
class NetworkTransform final : public NetworkBehaviourT<NetworkTransform>
{
public:
    static void Reflect(Fields<NetworkTransform>& f);

    float sendRate() const { return m_SendRate; }
    void SetSendRate(float perSecond) { m_SendRate = perSecond; }
    bool interpolate() const { return m_Interpolate; }
    void SetInterpolate(bool on) { m_Interpolate = on; }
    float interpolationDelay() const { return m_InterpolationDelay; }
    void SetInterpolationDelay(float seconds) { m_InterpolationDelay = seconds; }

    // The last synchronised velocity (measured on the simulating device, received elsewhere).
    const glm::vec3& velocity() const { return m_Velocity; }
    // Where the simulating device reads velocity from; default: its Rigidbody, else displacement.
    void SetVelocitySource(std::function<glm::vec3()> source) { m_VelocitySource = std::move(source); }
    // Drops buffered poses, e.g. after a teleport on the simulating device.
    void ClearBuffer() { m_Buffer.clear(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnNetworkDestroy() override;

    // Whether this object's poses go out at all, carrying its latest-wins fields.
    bool sendsPoses() const { return m_Registered && m_SendRate > 0; }
    // Used by the networking layer: whether the pose goes out at this network tick.
    bool DueAtTick(uint64_t tick, double ticksPerSecond, double now);
    void WritePose(NetWriter& w, bool followedByFields = false) const;
    // now: real time since start; gameNow: game time (followers with bodies move in fixed steps).
    void ReceivePose(const NetPose& pose, double now, double gameNow);
    size_t bufferedPoses() const { return m_Buffer.size(); }

private:
    struct Snapshot
    {
        double time;     // real time of arrival
        double gameTime; // game time of arrival
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 velocity;
    };
    struct Pose
    {
        glm::vec3 position;
        glm::quat rotation;
    };
    bool AppliesReceivedPoses() const;
    // The follower's body, made kinematic on first use; null without one.
    Rigidbody* FollowingBody();
    void ApplyBuffered(double now, bool gameClock);
    Pose Interpolated(double now, bool gameClock) const;

    float m_SendRate = 10.0f;
    bool m_Interpolate = true;
    float m_InterpolationDelay = 0.1f;
    float m_SnapDistance = 5.0f;
    float m_KeepAliveSeconds = 1.0f;

    double m_LastSendTime = -1e9;
    glm::vec3 m_LastSentPosition{0.0f};
    glm::quat m_LastSentRotation{1, 0, 0, 0};
    glm::vec3 m_Velocity{0.0f};
    glm::vec3 m_SentVelocity{0.0f};
    std::function<glm::vec3()> m_VelocitySource;
    std::deque<Snapshot> m_Buffer;
    bool m_Registered = false;
    bool m_MadeKinematic = false;
};
} // namespace Engine::Net
