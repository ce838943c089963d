/*
 * Each Poll sends a query when one is due, passes the waiting answers to Heard, then drops the
 * sessions that have gone quiet. The nonces of recent queries tie the two halves together: Heard
 * discards an answer that echoes none of them. Poll does nothing until Start has opened the
 * socket.
 */
#include "net/LanBrowser.h"

#include <algorithm>
#include <random>

namespace Engine::Net::Lan
{
namespace
{
constexpr size_t NONCES_KEPT = 4;
constexpr int MAX_READS_PER_POLL = 64;
constexpr size_t MAX_SESSIONS = 64;
} // namespace

void LanBrowser::Start(const LanConfig& config)
{
    m_Socket.OpenSender(config);
    m_NextQuery = 0;
    m_Nonces.clear();
    m_Sessions.clear();
}

void LanBrowser::Poll(double now)
{
    if (!m_Socket.open())
        return;
    if (now >= m_NextQuery)
    {
        static thread_local std::mt19937 random{std::random_device{}()};
        Query query{static_cast<uint32_t>(random()), STANDARD_QUERY};
        m_Nonces.push_back(query.nonce);
        if (m_Nonces.size() > NONCES_KEPT)
            m_Nonces.pop_front();
        m_Socket.SendToGroup(EncodeQuery(query));
        // Counted from now rather than from the missed due time, so a late poll sends one query,
        // not a burst.
        m_NextQuery = now + m_QueryInterval;
    }
    for (int i = 0; i < MAX_READS_PER_POLL; ++i)
    {
        std::optional<Datagram> d = m_Socket.Receive(MAX_QUERY);
        if (!d)
            break;
        if (d->size <= MAX_QUERY)
            Heard(*d, now);
    }
    // Runs after the reads, so an answer just read still saves its session. With the default
    // expiry of 3.5, one last heard at 10.0 goes at the first poll after 13.5.
    std::erase_if(m_Sessions, [&](const FoundSession& s) { return now - s.lastSeen > m_Expiry; });
}

void LanBrowser::Heard(const Datagram& d, double now)
{
    std::optional<Answer> answer = DecodeAnswer(std::span(d.bytes.data(), d.bytes.size()));
    if (!answer || std::find(m_Nonces.begin(), m_Nonces.end(), answer->nonce) == m_Nonces.end())
        return;
    auto same = [&](const FoundSession& s)
    { return s.info.hostId == answer->info.hostId && s.info.gamePort == answer->info.gamePort; };
    auto found = std::find_if(m_Sessions.begin(), m_Sessions.end(), same);
    if (found == m_Sessions.end())
    {
        // A full list turns away new sessions but still refreshes the known ones.
        if (m_Sessions.size() >= MAX_SESSIONS)
            return;
        m_Sessions.push_back({LanSocket::AddressText(d.address), answer->info, now, now});
        return;
    }
    // Heard on another interface too: keep the address first heard.
    found->info = answer->info;
    found->lastSeen = now;
}
} // namespace Engine::Net::Lan
