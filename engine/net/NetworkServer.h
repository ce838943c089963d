/*
 * Declares two classes without data members, one for server-side calls and one for client-side
 * calls. Since nothing is cached, a call acts on whichever world is current at that moment, and
 * the same call can reach a different network after the current world changes.
 */
#pragma once
// Static helpers on the current world's networking, for game code:
//   NetworkServer::SpawnWithClientAuthority(unit, *player.connectionToClient());
#include "net/NetworkConnection.h"

#include <cstdint>
#include <vector>

namespace Engine
{
class GameObject;
}

namespace Engine::Net
{
class NetworkServer
{
public:
    static bool active();
    static bool localClientActive();
    static bool Spawn(GameObject& object);
    static bool SpawnWithClientAuthority(GameObject& object, NetworkConnection& conn);
    // With client authority for the connection that owns `player`.
    static bool SpawnWithClientAuthority(GameObject& object, GameObject& player);
    static void Destroy(GameObject& object);
    static void UnSpawn(GameObject& object);
    static bool AddPlayerForConnection(NetworkConnection& conn, GameObject& player,
                                       int16_t playerControllerId);
    static void DestroyPlayersForConnection(NetworkConnection& conn);
    static void SetClientReady(NetworkConnection& conn);
    static std::vector<NetworkConnection*> connections();
};

class ClientScene
{
public:
    static bool ready();
    // Differs from ready() only in case: this one asks to make the client ready on the connection,
    // while ready() just reads the state.
    static bool Ready(NetworkConnection& conn);
    static bool AddPlayer(NetworkConnection& conn, int16_t playerControllerId);
    static bool RemovePlayer(int16_t playerControllerId);
};
} // namespace Engine::Net
