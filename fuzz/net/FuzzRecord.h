#pragma once
// The networked component of the server decoder target's objects; the seed generator
// writes its commands from the same declaration.
#include "net/NetworkBehaviour.h"

#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace Engine::Fuzz
{
class FuzzRecord : public Net::NetworkBehaviourT<FuzzRecord>
{
public:
    static void DeclareNetwork(Net::Schema<FuzzRecord>& s)
    {
        s.Field("m_Name", &FuzzRecord::m_Name)
            .Field("m_Value", &FuzzRecord::m_Value)
            .Field("m_Aim", &FuzzRecord::m_Aim)
            .Unreliable()
            .Command("CmdSet", &FuzzRecord::CmdSet)
            .Command("CmdMany", &FuzzRecord::CmdMany)
            .Rpc("RpcNothing", &FuzzRecord::RpcNothing);
    }
    std::string m_Name = "record";
    int m_Value = 0;
    glm::vec3 m_Aim{0.0f}; // latest-wins: an owner's poses carry it
    void CmdSet(int value, std::string name)
    {
        SetSyncVar(&FuzzRecord::m_Value, value);
        SetSyncVar(&FuzzRecord::m_Name, name.substr(0, 32));
    }
    void CmdMany(std::vector<glm::vec3> points, bool flag, float f, std::vector<Color> colours)
    {
        SetSyncVar(&FuzzRecord::m_Value,
                   static_cast<int>(points.size() + colours.size()) + (flag ? 1 : 0) + (f > 0 ? 1 : 0));
    }
    void RpcNothing() {}
};

// Net ids in every run of the server target: the server's own object, then the fuzzer's player.
inline constexpr uint32_t SERVER_OBJECT_NET_ID = 1;
inline constexpr uint32_t PLAYER_NET_ID = 2;
} // namespace Engine::Fuzz
