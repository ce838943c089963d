#pragma once
// cpp-httplib's server with the limits a public service needs: a deadline for each whole
// request, capped request heads and bodies (chunked ones too), no compressed bodies, a cap on
// open connections per address, and a thread for every open connection so that slow clients
// cannot hold every worker. Internal to the matchmaking module.
#include <httplib.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Engine::Matchmaking
{
struct ConnectionLimits
{
    // From a request's first byte until its body has arrived.
    double requestDeadlineSeconds = 10.0;
    // How long a kept-alive connection may wait for its next request.
    double idleSeconds = 2.0;
    int maxConnectionsPerAddress = 32;
    // Connections served at once; further ones wait for a free thread.
    int maxThreads = 512;
    std::size_t maxHeadBytes = 8 * 1024;
    std::size_t maxHeaderLines = 64;
    std::size_t maxBodyBytes = 16 * 1024;
    std::size_t keepAliveRequests = 1000;
};

// Why the request being served on this thread was cut short, for the error handler's answer.
enum class RequestCut
{
    None,
    BodyTooLarge,
    DeadlinePassed,
};

class GuardedHttpServer : public httplib::Server
{
public:
    explicit GuardedHttpServer(ConnectionLimits limits);

    // The cut of the request served on the calling thread (inside a handler).
    static RequestCut CurrentCut();
    const ConnectionLimits& limits() const { return m_Limits; }
    // Call after binding.
    void WidenBacklog();
    // httplib closes its listening socket only once it has served; a bound server that
    // never ran would keep it open.
    void CloseUnservedSocket();

private:
    bool process_and_close_socket(socket_t sock) override;
    void ServeConnection(socket_t sock);
    bool Admit(const std::string& address);
    void Leave(const std::string& address);

    ConnectionLimits m_Limits;
    std::mutex m_AddressesMutex;
    std::unordered_map<std::string, int> m_OpenByAddress;
};
} // namespace Engine::Matchmaking
