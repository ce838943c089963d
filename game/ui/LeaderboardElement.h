#pragma once
// One row of a leaderboard: who, in which colour, with what score.
#include "core/Color.h"

#include <string>

namespace Vostrel::UI
{
struct LeaderboardElement
{
    std::string description;
    Engine::Color color;
    int score = 0;

    LeaderboardElement(std::string description, Engine::Color color, int score)
        : description(std::move(description)), color(color), score(score)
    {
    }
};
} // namespace Vostrel::UI
