#pragma once
// Frees the seats of a hosted match whose guests never reach the host. Joining needs no token,
// so anyone may take a seat without ever connecting; the host lists the match's seats every
// few seconds and drops, with its token, each one older than Limits::SEAT_ARRIVAL_SECONDS
// whose node no client has said hello with. Requests go through the matchmaking client, so
// the frame never waits for the service.
#include "matchmaking/MatchInfo.h"
#include "matchmaking/SeatInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine::Matchmaking
{
class MatchmakerClient;
}

namespace Engine::Net
{
class SeatKeeper
{
public:
    using NodeId = Matchmaking::NodeId;
    using Arrived = std::function<bool(NodeId node)>;

    // Watches the match this device hosts; the first check is due at once.
    void Start(const Matchmaking::MatchInfo& hosted, double intervalSeconds);
    void Stop();
    bool active() const { return m_State != nullptr; }

    // Drops the strays of the last answer, and lists the seats when a check is due.
    void Poll(Matchmaking::MatchmakerClient& client, double nowSeconds, const Arrived& arrived);

private:
    // What the service's answers write; a Start or Stop leaves old answers an orphan copy.
    struct State
    {
        bool listing = false;
        std::optional<std::vector<Matchmaking::SeatInfo>> seats;
        std::set<NodeId> dropping;
    };

    void DropStrays(Matchmaking::MatchmakerClient& client, const std::vector<Matchmaking::SeatInfo>& seats,
                    const Arrived& arrived);

    std::shared_ptr<State> m_State;
    Matchmaking::MatchInfo m_Match;
    double m_Interval = 3.0;
    double m_NextCheck = 0.0;
};
} // namespace Engine::Net
