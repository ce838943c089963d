#pragma once
// One entry of a match list page.
#include "matchmaking/Protocol.h"

#include <string>

namespace Engine::Matchmaking
{
struct MatchInfoSnapshot
{
    std::string name;
    int currentSize = 0;
    int maxSize = 0;
    NetworkId networkId = 0;
};
} // namespace Engine::Matchmaking
