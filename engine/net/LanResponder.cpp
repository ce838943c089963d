/*
 * Poll reads the waiting queries and answers those that decode, pass both token buckets and leave
 * room for an answer; the others count as ignored. Start opens the socket and settles the host id,
 * which SetSession puts back over whatever id the caller supplies.
 */
#include "net/LanResponder.h"

#include <algorithm>
#include <random>

namespace Engine::Net::Lan
{
namespace
{
// Queries read per poll: a flood waits in the socket (and is dropped by it), not in the frame.
constexpr int MAX_READS_PER_POLL = 64;
constexpr size_t MAX_SENDERS = 256;
} // namespace

void LanResponder::Start(const LanConfig& config)
{
    m_Socket.OpenListener(config);
    std::random_device random;
    // 0 means no id chosen yet. A second Start keeps the first id, so browsers still match the
    // session they know.
    while (m_HostId == 0)
        m_HostId = random();
    m_Session.hostId = m_HostId;
}

void LanResponder::SetSession(const SessionInfo& info)
{
    m_Session = info;
    m_Session.hostId = m_HostId;
}

bool LanResponder::Take(Bucket& bucket, double perSecond, double now)
{
    // perSecond is both refill rate and cap, so idle time saves up one second's worth at most. At
    // 4 per second, an empty bucket holds 1 token again after 0.25 s.
    bucket.tokens = std::min(perSecond, bucket.tokens + (now - bucket.at) * perSecond);
    bucket.at = now;
    if (bucket.tokens < 1)
        return false;
    bucket.tokens -= 1;
    return true;
}

void LanResponder::Poll(double now)
{
    for (int i = 0; i < MAX_READS_PER_POLL; ++i)
    {
        std::optional<Datagram> d = m_Socket.Receive(MAX_QUERY);
        if (!d)
            return;
        // The wire size is tested first, since DecodeQuery sees only the kept bytes and would take
        // a cut datagram for a 512-byte query.
        std::optional<Query> query =
            d->size > MAX_QUERY ? std::nullopt : DecodeQuery(std::span(d->bytes.data(), d->bytes.size()));
        if (!query || d->port == 0)
        {
            ++m_Ignored;
            continue;
        }
        if (m_Senders.size() >= MAX_SENDERS && !m_Senders.count(d->address))
            m_Senders.clear();
        // A new sender starts with a full bucket; a known one keeps its balance.
        auto [sender, fresh] = m_Senders.try_emplace(d->address, Bucket{MAX_ANSWERS_PER_SENDER, now});
        (void)fresh;
        if (!Take(m_All, MAX_ANSWERS_PER_SECOND, now) || !Take(sender->second, MAX_ANSWERS_PER_SENDER, now))
        {
            ++m_Ignored;
            continue;
        }
        // A query of fewer than 29 bytes has no room for even a bare answer and gives an empty
        // one.
        std::vector<uint8_t> answer = EncodeAnswer({query->nonce, m_Session}, query->size);
        if (answer.empty())
        {
            ++m_Ignored;
            continue;
        }
        m_Socket.SendTo(d->address, d->port, answer);
        ++m_Answered;
    }
}
} // namespace Engine::Net::Lan
