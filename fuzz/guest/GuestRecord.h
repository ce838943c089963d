#pragma once
// The networked component of the guest decoder target's objects: fields of several wire
// types (one with a change hook), RPCs with arguments, and one that destroys its own object
// while the decoder still holds it. The seed generator writes its messages from the same
// declaration.
#include "core/Color.h"
#include "net/NetworkBehaviour.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace Engine::Fuzz
{
class GuestRecord : public Net::NetworkBehaviourT<GuestRecord>
{
public:
    static void DeclareNetwork(Net::Schema<GuestRecord>& s)
    {
        s.Field("m_Health", &GuestRecord::m_Health, &GuestRecord::OnHealth)
            .Field("m_Name", &GuestRecord::m_Name)
            .Field("m_Colour", &GuestRecord::m_Colour)
            .Field("m_Waypoints", &GuestRecord::m_Waypoints)
            .Field("m_Heading", &GuestRecord::m_Heading)
            .Field("m_Score", &GuestRecord::m_Score)
            .Field("m_Turret", &GuestRecord::m_Turret, &GuestRecord::OnTurret)
            .Unreliable()
            .Angle()
            .Field("m_Aim", &GuestRecord::m_Aim)
            .Unreliable()
            .Rpc("RpcHit", &GuestRecord::RpcHit)
            .Rpc("RpcTrail", &GuestRecord::RpcTrail)
            .Rpc("RpcVanish", &GuestRecord::RpcVanish)
            .Command("CmdPing", &GuestRecord::CmdPing);
    }

    int m_Health = 100;
    std::string m_Name = "guest";
    Color m_Colour{1, 1, 1, 1};
    std::vector<glm::vec3> m_Waypoints;
    glm::quat m_Heading{1, 0, 0, 0};
    int64_t m_Score = 0;
    float m_Turret = 0;       // latest-wins: rides in the poses
    glm::vec3 m_Aim{0, 0, 1}; // latest-wins

    // What the game would do with values a host sends: index by them, divide by them.
    void OnHealth(int health);
    void OnTurret(float heading);
    void RpcHit(glm::vec3 at, float damage, std::string by);
    void RpcTrail(std::vector<glm::vec3> points, Color colour);
    void RpcVanish();
    void CmdPing(int value);

    int hits = 0;
};

// Field, RPC and behaviour indices as the schema numbers them.
namespace GuestWire
{
enum Field : uint32_t
{
    HEALTH,
    NAME,
    COLOUR,
    WAYPOINTS,
    HEADING,
    SCORE,
    TURRET,
    AIM,
    FIELD_COUNT
};
enum Rpc : uint32_t
{
    RPC_HIT,
    RPC_TRAIL,
    RPC_VANISH
};
// Scene ids of the networked objects placed in the "GuestArena" scene, in document order.
inline constexpr uint32_t BEACON_SCENE_ID = 1;
inline constexpr uint32_t GATE_SCENE_ID = 2;
inline constexpr const char* TEMPLATE = "fuzz/GuestRecord";
inline constexpr const char* ARENA_SCENE = "GuestArena";
inline constexpr const char* OTHER_SCENE = "GuestOther";
} // namespace GuestWire
} // namespace Engine::Fuzz
