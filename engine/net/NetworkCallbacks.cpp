/*
 * Default reactions to network events, each passed straight on to the NetworkSystem. A client
 * first reports ready and then asks for player 0, both on connecting and after a scene change.
 */
#include "net/NetworkCallbacks.h"

#include "core/Log.h"
#include "net/NetworkConnection.h"
#include "net/NetworkSystem.h"
#include "scene/GameObject.h"

namespace Engine::Net
{
void DefaultCallbacks::OnServerDisconnect(NetworkConnection& conn)
{
    m_System.DestroyPlayersForConnection(conn);
}

void DefaultCallbacks::OnServerReady(NetworkConnection& conn)
{
    m_System.SetClientReady(conn);
}

void DefaultCallbacks::OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId)
{
    // Creating a player object is left to a manager, so the request is only logged here.
    Log::Error("[net] connection " + std::to_string(conn.connectionId()) + " asked for player " +
               std::to_string(playerControllerId) + " but no manager spawns players");
}

void DefaultCallbacks::OnServerRemovePlayer(NetworkConnection&, PlayerController& player)
{
    // The player's object may already be gone, and then there is nothing to destroy.
    if (GameObject* go = player.gameObject.Get())
        m_System.Destroy(*go);
}

void DefaultCallbacks::OnClientConnect(NetworkConnection& conn)
{
    m_System.ClientReady(conn);
    m_System.AddPlayer(conn, 0);
}

void DefaultCallbacks::OnClientDisconnect(NetworkConnection& conn)
{
    // An ordinary disconnect carries Ok and stays out of the log; the client is stopped in both
    // cases.
    if (conn.lastError() != NetworkError::Ok)
        Log::Error(std::string("[net] client disconnected: ") + ToString(conn.lastError()));
    m_System.StopClient();
}

void DefaultCallbacks::OnClientSceneChanged(NetworkConnection& conn)
{
    m_System.ClientReady(conn);
    // A player that is still listed is kept, so a scene change doesn't request a second one.
    if (m_System.localPlayers().empty())
        m_System.AddPlayer(conn, 0);
}
} // namespace Engine::Net
