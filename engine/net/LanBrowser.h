#pragma once
// A listing device's side of local-network discovery: asks the group at an interval and
// keeps the sessions that answer; one whose answers stopped is dropped after a while.
#include "net/LanMessages.h"
#include "net/LanSocket.h"

#include <deque>
#include <string>
#include <vector>

namespace Engine::Net::Lan
{
struct FoundSession
{
    // Where the answer came from: the host's address for joining.
    std::string address;
    SessionInfo info;
    double firstSeen = 0, lastSeen = 0;
};

class LanBrowser
{
public:
    double m_QueryInterval = 1.0;
    // Without an answer for this long, a session is dropped.
    double m_Expiry = 3.5;

    // Throws std::runtime_error when no socket can be had.
    void Start(const LanConfig& config);
    void Stop() { m_Socket.Close(); }
    bool running() const { return m_Socket.open(); }
    // Asks when due, reads the answers, drops the silent; now is in seconds.
    void Poll(double now);
    // In the order they were first heard.
    const std::vector<FoundSession>& sessions() const { return m_Sessions; }

private:
    void Heard(const Datagram& d, double now);

    LanSocket m_Socket;
    double m_NextQuery = 0;
    // Answers must echo one of the last queries' nonces.
    std::deque<uint32_t> m_Nonces;
    std::vector<FoundSession> m_Sessions;
};
} // namespace Engine::Net::Lan
