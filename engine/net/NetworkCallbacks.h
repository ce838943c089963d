#pragma once
// What the networking layer tells its manager. NetworkManagerBase implements every
// one with the layer's default handling; a plain NetworkSystem uses DefaultCallbacks.
#include <cstdint>
#include <string>

namespace Engine::Net
{
class NetworkConnection;
struct PlayerController;
class NetworkSystem;

class NetworkCallbacks
{
public:
    virtual ~NetworkCallbacks() = default;

    virtual void OnServerConnect(NetworkConnection& conn) = 0;
    virtual void OnServerDisconnect(NetworkConnection& conn) = 0;
    virtual void OnServerReady(NetworkConnection& conn) = 0;
    virtual void OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId) = 0;
    virtual void OnServerRemovePlayer(NetworkConnection& conn, PlayerController& player) = 0;
    virtual void OnServerError(NetworkConnection& conn, int errorCode) = 0;
    virtual void OnServerSceneChanged(const std::string& sceneName) = 0;
    virtual void OnClientConnect(NetworkConnection& conn) = 0;
    virtual void OnClientDisconnect(NetworkConnection& conn) = 0;
    virtual void OnClientError(NetworkConnection& conn, int errorCode) = 0;
    virtual void OnClientNotReady(NetworkConnection& conn) = 0;
    virtual void OnClientSceneChanged(NetworkConnection& conn) = 0;
    // Start of every frame, before messages are read (matchmaking answers).
    virtual void OnNetworkFrameBegin() {}
};

// The layer's own handling, for a NetworkSystem driven without a manager.
class DefaultCallbacks : public NetworkCallbacks
{
public:
    explicit DefaultCallbacks(NetworkSystem& system) : m_System(system) {}
    void OnServerConnect(NetworkConnection&) override {}
    void OnServerDisconnect(NetworkConnection& conn) override;
    void OnServerReady(NetworkConnection& conn) override;
    void OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId) override;
    void OnServerRemovePlayer(NetworkConnection& conn, PlayerController& player) override;
    void OnServerError(NetworkConnection&, int) override {}
    void OnServerSceneChanged(const std::string&) override {}
    void OnClientConnect(NetworkConnection& conn) override;
    void OnClientDisconnect(NetworkConnection& conn) override;
    void OnClientError(NetworkConnection&, int) override {}
    void OnClientNotReady(NetworkConnection&) override {}
    void OnClientSceneChanged(NetworkConnection& conn) override;

private:
    NetworkSystem& m_System;
};
} // namespace Engine::Net
