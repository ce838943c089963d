#include "net/NetworkTransform.h"

#include "net/NetCodec.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkSystem.h"
#include "net/PoseCodec.h"
#include "net/PoseStream.h"
#include "physics/Rigidbody.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "scene/World.h"

#include <cmath>

namespace Engine::Net
{
ENGINE_REGISTER_COMPONENT(Engine::Net::NetworkTransform, "NetworkTransform");

namespace
{
constexpr size_t MAX_BUFFERED = 16;
} // namespace

void NetworkTransform::Reflect(Fields<NetworkTransform>& f)
{
    f.Field("m_SendRate", &NetworkTransform::m_SendRate)
        .Field("m_Interpolate", &NetworkTransform::m_Interpolate)
        .Field("m_InterpolationDelay", &NetworkTransform::m_InterpolationDelay)
        .Field("m_SnapDistance", &NetworkTransform::m_SnapDistance)
        .Field("m_KeepAliveSeconds", &NetworkTransform::m_KeepAliveSeconds);
}

void NetworkTransform::OnEnable()
{
    world().System<NetworkSystem>().RegisterTransform(*this);
    m_Registered = true;
}

void NetworkTransform::OnDisable()
{
    if (m_Registered)
        if (NetworkSystem* s = world().FindSystem<NetworkSystem>())
            s->UnregisterTransform(*this);
    m_Registered = false;
}

bool NetworkTransform::AppliesReceivedPoses() const
{
    NetworkIdentity* id = identity();
    if (!id || id->netId() == 0)
        return false;
    if (id->isServer())
    {
        // The server follows only objects simulated on a remote owner.
        NetworkConnection* owner = id->connectionToClient();
        return owner && !owner->isLocal();
    }
    return id->isClient() && !id->hasAuthority();
}

void NetworkTransform::Update()
{
    NetworkIdentity* id = identity();
    if (!id || !AppliesReceivedPoses())
        return;
    if (Rigidbody* body = FollowingBody())
        body->SetVelocity(m_Velocity); // read back as the received one until the next step
    else if (!id->isServer())
        ApplyBuffered(world().clock().realtimeSinceStartup, false);
}

void NetworkTransform::FixedUpdate()
{
    NetworkIdentity* id = identity();
    // Fixed steps run on game time, so each step moves the object by its share of the motion.
    // A body is always moved in the steps, so it sweeps through what it meets.
    if (id && AppliesReceivedPoses() && (id->isServer() || FollowingBody()))
        ApplyBuffered(world().clock().fixedTime, true);
}

Rigidbody* NetworkTransform::FollowingBody()
{
    Rigidbody* body = GetComponent<Rigidbody>();
    if (body && !body->isKinematic())
    {
        // A copy that follows received poses is driven, not simulated: kinematic, so gravity and
        // contacts do not move it, while it still pushes and is hit.
        body->SetIsKinematic(true);
        m_MadeKinematic = true;
    }
    return body;
}

void NetworkTransform::OnNetworkDestroy()
{
    if (m_MadeKinematic)
        if (Rigidbody* body = GetComponent<Rigidbody>())
            body->SetIsKinematic(false);
    m_MadeKinematic = false;
    m_Buffer.clear();
}

void NetworkTransform::ApplyBuffered(double now, bool gameClock)
{
    if (m_Buffer.empty())
        return;
    Transform& t = transform();
    const Snapshot& newest = m_Buffer.back();
    m_Velocity = newest.velocity;
    bool snap = !m_Interpolate || glm::length(t.position() - newest.position) > m_SnapDistance;
    Pose pose = snap ? Pose{newest.position, newest.rotation} : Interpolated(now, gameClock);
    Rigidbody* body = FollowingBody();
    if (!body)
        t.SetPositionAndRotation(pose.position, pose.rotation);
    else if (snap)
    {
        body->SetPosition(pose.position);
        body->SetRotation(pose.rotation);
    }
    else
    {
        body->MovePosition(pose.position);
        body->MoveRotation(pose.rotation);
    }
}

NetworkTransform::Pose NetworkTransform::Interpolated(double now, bool gameClock) const
{
    auto at = [gameClock](const Snapshot& s) { return gameClock ? s.gameTime : s.time; };
    const Snapshot& newest = m_Buffer.back();
    double renderTime = now - m_InterpolationDelay;
    if (renderTime <= at(m_Buffer.front()))
        return {m_Buffer.front().position, m_Buffer.front().rotation};
    if (renderTime >= at(newest))
    {
        // Past the newest pose: carry on along its velocity for at most one send interval.
        double ahead = std::min(renderTime - at(newest), 1.0 / std::max(1.0f, m_SendRate));
        return {newest.position + newest.velocity * static_cast<float>(ahead), newest.rotation};
    }
    for (size_t i = 1; i < m_Buffer.size(); ++i)
    {
        const Snapshot& a = m_Buffer[i - 1];
        const Snapshot& b = m_Buffer[i];
        if (renderTime <= at(b))
        {
            float u = at(b) > at(a) ? static_cast<float>((renderTime - at(a)) / (at(b) - at(a))) : 1.0f;
            return {glm::mix(a.position, b.position, u), glm::slerp(a.rotation, b.rotation, u)};
        }
    }
    return {newest.position, newest.rotation};
}

bool NetworkTransform::DueAtTick(uint64_t tick, double ticksPerSecond, double now)
{
    // Phase-locked to the ticks, so every transform of one rate goes out in the same datagram.
    if (m_SendRate <= 0)
        return false;
    uint64_t every = static_cast<uint64_t>(std::max(1.0, std::round(ticksPerSecond / m_SendRate)));
    if (tick % every != 0)
        return false;
    Transform& t = transform();
    glm::vec3 position = t.position();
    glm::quat rotation = t.rotation();
    double elapsed = now - m_LastSendTime;
    if (AppliesReceivedPoses())
    {
        // Relaying an owner's poses: pass on the owner's velocity, not this device's steps.
    }
    else if (m_VelocitySource)
        m_Velocity = m_VelocitySource();
    else if (Rigidbody* body = GetComponent<Rigidbody>())
        m_Velocity = body->velocity();
    else if (m_LastSendTime > -1e8 && elapsed > 0)
        m_Velocity = (position - m_LastSentPosition) / static_cast<float>(elapsed);
    bool moved = glm::length(position - m_LastSentPosition) > 1e-4f ||
                 std::abs(glm::dot(rotation, m_LastSentRotation)) < 1.0f - 1e-6f;
    // A still object is only refreshed now and then, once it has told others it stopped;
    // a changed latest-wins field goes at once.
    if (!moved && elapsed < m_KeepAliveSeconds && m_SentVelocity == glm::vec3(0.0f) &&
        !(identity() && PoseStream::FieldsDirty(*identity())))
        return false;
    m_SentVelocity = m_Velocity;
    m_LastSendTime = now;
    m_LastSentPosition = position;
    m_LastSentRotation = rotation;
    return true;
}

void NetworkTransform::WritePose(NetWriter& w, bool followedByFields) const
{
    const Transform& t = transform();
    PoseCodec::Write(w, NetPose{t.position(), t.rotation(), m_Velocity, followedByFields});
}

void NetworkTransform::ReceivePose(const NetPose& pose, double now, double gameNow)
{
    Snapshot s{now, gameNow, pose.position, pose.rotation, pose.velocity};
    if (!m_Buffer.empty() && m_Buffer.back().time >= now)
        m_Buffer.back() = s;
    else
        m_Buffer.push_back(s);
    while (m_Buffer.size() > MAX_BUFFERED)
        m_Buffer.pop_front();
}
} // namespace Engine::Net
