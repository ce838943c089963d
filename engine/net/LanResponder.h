#pragma once
// A host's side of local-network discovery: answers each well-formed query with its
// session's details, no larger than the query, and at a bounded rate per sender and overall.
#include "net/LanMessages.h"
#include "net/LanSocket.h"

#include <cstdint>
#include <unordered_map>

namespace Engine::Net::Lan
{
class LanResponder
{
public:
    // Answers per second, overall and to one sender address.
    static constexpr double MAX_ANSWERS_PER_SECOND = 20;
    static constexpr double MAX_ANSWERS_PER_SENDER = 4;

    // Throws std::runtime_error when the group cannot be joined.
    void Start(const LanConfig& config);
    void Stop() { m_Socket.Close(); }
    bool running() const { return m_Socket.open(); }

    // What the next answers say; hostId is kept from the responder's own.
    void SetSession(const SessionInfo& info);
    const SessionInfo& session() const { return m_Session; }
    // Reads the waiting queries and answers them; now is in seconds.
    void Poll(double now);

    uint64_t answered() const { return m_Answered; }
    uint64_t ignored() const { return m_Ignored; }

private:
    struct Bucket
    {
        double tokens = 0, at = 0;
    };
    bool Take(Bucket& bucket, double perSecond, double now);

    LanSocket m_Socket;
    SessionInfo m_Session;
    uint32_t m_HostId = 0;
    Bucket m_All;
    std::unordered_map<uint32_t, Bucket> m_Senders;
    uint64_t m_Answered = 0, m_Ignored = 0;
};
} // namespace Engine::Net::Lan
