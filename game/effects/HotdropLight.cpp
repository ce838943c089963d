/*
 * Runs a crate drop from the moment its marker appears to its removal. Start draws a slanted
 * direction on the server, spawns the marker over the network and fixes the crate's starting
 * point. Update then places the crate between that point and the landing spot by m_DropRatio, and
 * the server destroys the marker once the animation or the drop time is over.
 */
#include "effects/HotdropLight.h"

#include "core/Maths.h"
#include "core/Random.h"
#include "net/NetworkServer.h"
#include "networking/MatchEventLog.h"
#include "physics/Physics.h"
#include "render/AnimationPlayer.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"

ENGINE_REGISTER_COMPONENT(Vostrel::FX::HotdropLight, "HotdropLight");

namespace Vostrel::FX
{
namespace
{
constexpr float CLEAR_SKY_RADIUS = 1;
constexpr float CLEAR_SKY_DISTANCE = 350;
} // namespace

void HotdropLight::Reflect(Engine::Fields<HotdropLight>& f)
{
    f.Field("m_DropTime", &HotdropLight::m_DropTime)
        .Field("m_DropAnglePitch", &HotdropLight::m_DropAnglePitch)
        .Field("m_DropAngleYaw", &HotdropLight::m_DropAngleYaw)
        .Field("m_DropRatio", &HotdropLight::m_DropRatio)
        .Field("m_DropObject", &HotdropLight::m_DropObject)
        .Field("m_DropHeight", &HotdropLight::m_DropHeight);
}

void HotdropLight::DeclareNetwork(Engine::Net::Schema<HotdropLight>& s)
{
    // Only the two angles are synchronised; each device works out the starting point and the
    // crate's path from them.
    s.Field("m_DropAnglePitch", &HotdropLight::m_DropAnglePitch)
        .Field("m_DropAngleYaw", &HotdropLight::m_DropAngleYaw);
}

glm::vec3 HotdropLight::FallDirection(float pitch, float yaw)
{
    // Pitch is the tilt away from vertical and yaw the compass direction of that tilt. With pitch
    // 0 the yaw makes no difference and the result is straight up.
    return Engine::Mathf::Euler(pitch, yaw, 0) * Engine::Mathf::Up;
}

void HotdropLight::DrawDirection()
{
    uint32_t mask = Engine::Layers::GetMask({"Default", "Powerups"});
    glm::vec3 spot = transform().position();
    float pitch = 0, yaw = 0;
    bool clear = false;
    // Stops at the first direction in which a sphere cast from the landing spot hits nothing on
    // the masked layers.
    for (int draw = 0; draw < MAX_DIRECTION_DRAWS && !clear; ++draw)
    {
        pitch = Engine::Random::Range(-30.0f, 30.0f);
        yaw = Engine::Random::Range(0.0f, 360.0f);
        Engine::RaycastHit hit;
        clear =
            !Engine::Physics::SphereCast(spot, CLEAR_SKY_RADIUS, FallDirection(pitch, yaw), hit,
                                         CLEAR_SKY_DISTANCE, mask, Engine::QueryTriggerInteraction::Ignore);
    }
    if (!clear)
        pitch = 0; // straight up at the latest: the spot was chosen because the sky above it is open
    SetSyncVar(&HotdropLight::m_DropAnglePitch, pitch);
    SetSyncVar(&HotdropLight::m_DropAngleYaw, yaw);
}

void HotdropLight::Start()
{
    // True only for a marker the server has created but not yet spawned. The angles are drawn
    // before Spawn so that they are already set when the marker goes out to the clients.
    if (Engine::Net::NetworkServer::active() && !isServer())
    {
        DrawDirection();
        Engine::Net::NetworkServer::Spawn(gameObject());
    }
    m_MyAnimator = GetComponent<Engine::AnimationPlayer>();
    m_StartTime = Engine::Time::time();
    // Computed once, after the angles are known; later changes to them would not move the path.
    // With pitch 30 and height 25 the crate starts about 21.7 units up and 12.5 to the side, since
    // the height is measured along the slant.
    m_DropStartPosition =
        transform().position() + FallDirection(m_DropAnglePitch, m_DropAngleYaw) * m_DropHeight;
    Networking::MatchEventLog::Report("HotdropLight", "spot", transform().position(), "pitch",
                                      m_DropAnglePitch, "yaw", m_DropAngleYaw, "start", m_DropStartPosition);
}

bool HotdropLight::Finished() const
{
    if (m_MyAnimator)
        return m_MyAnimator->normalizedTime() >= 1;
    // Without an animation the marker still goes once the crate is due.
    return Engine::Time::time() - m_StartTime >= m_DropTime;
}

void HotdropLight::Update()
{
    PlaceCrate();
    // Only the server removes the marker; clients keep placing the crate until that reaches them.
    if (isServer() && Finished())
        Engine::Net::NetworkServer::Destroy(gameObject());
}

void HotdropLight::PlaceCrate()
{
    if (!m_DropObject)
        return;
    glm::vec3 at = glm::mix(m_DropStartPosition, transform().position(), m_DropRatio);
    m_DropObject->transform().SetPosition(at);
    glm::vec3 towardsSky = m_DropStartPosition - at;
    // At ratio 0 the crate is at its starting point and the direction has no length, so the old
    // rotation is kept.
    if (glm::length(towardsSky) > 1e-4f)
        m_DropObject->transform().SetRotation(Engine::Mathf::LookRotation(towardsSky));
    ReportFall(at);
}

void HotdropLight::ReportFall(const glm::vec3& crate)
{
    constexpr int TENTHS = 10;
    // Ratio 0 reports and sets the next tenth to 1. A jump to 0.37 reports once and sets it to 4;
    // ratio 1 sets it to 11, which ends the reports.
    if (m_NextFallReport > TENTHS || m_DropRatio * TENTHS < static_cast<float>(m_NextFallReport))
        return;
    Networking::MatchEventLog::Report("HotdropFall", "ratio", m_DropRatio, "crate", crate);
    // One line per tenth reached, however many tenths this frame passed.
    m_NextFallReport = static_cast<int>(m_DropRatio * TENTHS) + 1;
}
} // namespace Vostrel::FX
