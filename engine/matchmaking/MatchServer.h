#pragma once
// The service's HTTP+JSON front: routes requests to a MatchService (wire format in PROTOCOL.md).
#include "matchmaking/MatchService.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace Engine::Matchmaking
{
// How the server holds against slow and greedy clients.
struct MatchServerSettings
{
    // From a request's first byte until its whole body has arrived.
    double requestDeadlineSeconds = 10.0;
    int maxConnectionsPerAddress = 32;
    // Connections served at once; each open connection holds a thread.
    int maxConnections = 512;
};

class MatchServer
{
public:
    explicit MatchServer(MatchService& service, MatchServerSettings settings = {});
    ~MatchServer();
    MatchServer(const MatchServer&) = delete;
    MatchServer& operator=(const MatchServer&) = delete;

    // Binds and listens; port 0 picks a free one. Answers the port; throws std::runtime_error on failure.
    int Bind(const std::string& address, int port);
    // Serves until Stop(), on the calling thread.
    void Run();
    // Serves on a thread of its own; returns once requests are being accepted.
    void Start();
    // Safe to call from any thread, more than once.
    void Stop();

    int port() const { return m_Port; }
    const std::string& address() const { return m_Address; }

private:
    struct Routes;
    MatchService& m_Service;
    std::unique_ptr<Routes> m_Routes;
    std::thread m_Thread;
    std::atomic<bool> m_Finished{false};
    std::string m_Address;
    int m_Port = 0;
};
} // namespace Engine::Matchmaking
