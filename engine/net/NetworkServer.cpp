/*
 * Forwards static calls to the NetworkSystem of the current world and keeps nothing between calls.
 * The state queries look the system up with CurrentNetworkOrNull and answer false or an empty list
 * when there is none, while the actions go through CurrentNetwork and so need a current world.
 * Only the overload that takes a player object does work of its own, finding the owning connection
 * before it spawns.
 */
#include "net/NetworkServer.h"

#include "core/Log.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkSystem.h"
#include "scene/GameObject.h"

namespace Engine::Net
{
bool NetworkServer::active()
{
    NetworkSystem* s = CurrentNetworkOrNull();
    return s && s->serverActive();
}

bool NetworkServer::localClientActive()
{
    NetworkSystem* s = CurrentNetworkOrNull();
    return s && s->localClientActive();
}

bool NetworkServer::Spawn(GameObject& object)
{
    return CurrentNetwork().Spawn(object);
}

bool NetworkServer::SpawnWithClientAuthority(GameObject& object, NetworkConnection& conn)
{
    // The connection goes in as the optional second argument of Spawn; the plain Spawn above
    // leaves it null, meaning no client authority.
    return CurrentNetwork().Spawn(object, &conn);
}

bool NetworkServer::SpawnWithClientAuthority(GameObject& object, GameObject& player)
{
    NetworkIdentity* identity = player.GetComponent<NetworkIdentity>();
    // Null covers two cases, a player without a NetworkIdentity and one whose identity has no
    // client connection. Both are logged and refused, so the object is never spawned without the
    // authority the caller asked for.
    NetworkConnection* conn = identity ? identity->connectionToClient() : nullptr;
    if (!conn)
    {
        Log::Error("[net] SpawnWithClientAuthority: '" + player.name() + "' has no owning connection");
        return false;
    }
    return CurrentNetwork().Spawn(object, conn);
}

void NetworkServer::Destroy(GameObject& object)
{
    CurrentNetwork().Destroy(object);
}
void NetworkServer::UnSpawn(GameObject& object)
{
    CurrentNetwork().UnSpawn(object);
}

bool NetworkServer::AddPlayerForConnection(NetworkConnection& conn, GameObject& player,
                                           int16_t playerControllerId)
{
    return CurrentNetwork().AddPlayerForConnection(conn, player, playerControllerId);
}

void NetworkServer::DestroyPlayersForConnection(NetworkConnection& conn)
{
    CurrentNetwork().DestroyPlayersForConnection(conn);
}

void NetworkServer::SetClientReady(NetworkConnection& conn)
{
    CurrentNetwork().SetClientReady(conn);
}

std::vector<NetworkConnection*> NetworkServer::connections()
{
    NetworkSystem* s = CurrentNetworkOrNull();
    // The list is a new vector, but the pointers in it are not owned by the caller. Closed
    // connections are freed in the system's frame steps, so fetch the list again rather than
    // keeping it across frames.
    return s ? s->connections() : std::vector<NetworkConnection*>{};
}

bool ClientScene::ready()
{
    NetworkSystem* s = CurrentNetworkOrNull();
    return s && s->clientReady();
}

bool ClientScene::Ready(NetworkConnection& conn)
{
    return CurrentNetwork().ClientReady(conn);
}

bool ClientScene::AddPlayer(NetworkConnection& conn, int16_t playerControllerId)
{
    return CurrentNetwork().AddPlayer(conn, playerControllerId);
}

bool ClientScene::RemovePlayer(int16_t playerControllerId)
{
    return CurrentNetwork().RemovePlayer(playerControllerId);
}
} // namespace Engine::Net
