#pragma once
// What the service tells a device about the match it created or joined.
#include "matchmaking/Protocol.h"

#include <string>

namespace Engine::Matchmaking
{
struct MatchInfo
{
    NetworkId networkId = 0;
    // This device's node in the match (the host's own node when it created the match).
    NodeId nodeId = 0;
    // Where the host's game server listens.
    std::string address;
    int port = 0;
    // The secret this device shows for later calls: the host token for the creator, a node token for a guest.
    std::string accessToken;
    bool isHost = false;
};
} // namespace Engine::Matchmaking
