#pragma once
// One node of a hosted match as its host sees it: who holds a seat, and since when.
#include "matchmaking/Protocol.h"

namespace Engine::Matchmaking
{
struct SeatInfo
{
    NodeId nodeId = 0;
    // How long ago the node joined (0 for the host's own node).
    double secondsSinceJoined = 0.0;
};
} // namespace Engine::Matchmaking
