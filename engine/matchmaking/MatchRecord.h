#pragma once
// A match as the store keeps it. Tokens are kept only as SHA-256 digests.
#include "matchmaking/Protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Matchmaking
{
struct MatchNode
{
    NodeId nodeId = 0;
    std::string tokenDigest;
    // Service clock, seconds: when the node joined.
    double joinedAt = 0.0;
};

struct MatchRecord
{
    NetworkId networkId = 0;
    std::string name;
    int maxSize = 0;
    bool listed = true;
    std::string address;
    int port = 0;
    std::string hostTokenDigest;
    NodeId hostNodeId = 0;
    NodeId lastNodeId = 0;
    // Every node in the match, the host's first; its length is the current size.
    std::vector<MatchNode> nodes;
    // Service clock, seconds: when the host last created or refreshed the match.
    double lastRefreshed = 0.0;

    int currentSize() const { return static_cast<int>(nodes.size()); }
};
} // namespace Engine::Matchmaking
