/*
 * Each poll turns finished seat listings into drop requests. It first consumes the answer a
 * listing left in the shared state, then sends the next listing if the interval has passed and
 * none is still out. The callbacks hold that state by shared pointer, so an answer that comes
 * after Stop or a new Start writes to a state that is no longer polled.
 */
#include "net/SeatKeeper.h"

#include "core/Log.h"
#include "matchmaking/MatchmakerClient.h"

#include <utility>

namespace Engine::Net
{
using namespace Matchmaking;

void SeatKeeper::Start(const MatchInfo& hosted, double intervalSeconds)
{
    m_State = std::make_shared<State>();
    m_Match = hosted;
    m_Interval = intervalSeconds;
    m_NextCheck = 0.0;
}

void SeatKeeper::Stop()
{
    m_State.reset();
    m_Match.accessToken.clear();
}

void SeatKeeper::Poll(MatchmakerClient& client, double nowSeconds, const Arrived& arrived)
{
    if (!m_State)
        return;
    // The exchange empties the slot, so an answer is acted on once.
    if (std::optional<std::vector<SeatInfo>> seats = std::exchange(m_State->seats, std::nullopt))
        DropStrays(client, *seats, arrived);
    if (m_State->listing || nowSeconds < m_NextCheck)
        return;
    // Counted from the request, not its answer: with 3 s, a listing sent at 10 s allows the next
    // at 13 s, or later if the answer is still out.
    m_NextCheck = nowSeconds + m_Interval;
    m_State->listing = true;
    client.ListSeats(m_Match.networkId, m_Match.accessToken,
                     [state = m_State](bool ok, const std::string& text, const std::vector<SeatInfo>& seats)
                     {
                         state->listing = false;
                         if (ok)
                             state->seats = seats;
                         else
                             Log::Debug("[net] listing the match's seats failed: " + text);
                     });
}

void SeatKeeper::DropStrays(MatchmakerClient& client, const std::vector<SeatInfo>& seats,
                            const Arrived& arrived)
{
    for (const SeatInfo& seat : seats)
    {
        // The insert comes last, so a node is marked only after passing the other tests; one
        // already marked is skipped while its drop is under way.
        if (seat.nodeId == m_Match.nodeId || seat.secondsSinceJoined < Limits::SEAT_ARRIVAL_SECONDS ||
            arrived(seat.nodeId) || !m_State->dropping.insert(seat.nodeId).second)
            continue;
        Log::Warning("[net] freeing the seat of node " + std::to_string(seat.nodeId) +
                     ": its guest has not reached this host within " +
                     std::to_string(static_cast<int>(Limits::SEAT_ARRIVAL_SECONDS)) + " s of joining");
        client.DropNode(m_Match.networkId, seat.nodeId, m_Match.accessToken,
                        [state = m_State, node = seat.nodeId](bool ok, const std::string& text)
                        {
                            // Unmarked on failure too, so a later listing can try again.
                            state->dropping.erase(node);
                            if (!ok)
                                Log::Debug("[net] freeing the seat of node " + std::to_string(node) +
                                           " failed: " + text);
                        });
    }
}
} // namespace Engine::Net
