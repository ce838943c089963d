#pragma once
// Progress on one single-player level: one entry per objective, true once achieved (a medal).
#include "core/Fields.h"

#include <string>
#include <vector>

namespace Vostrel::Data
{
struct LevelData
{
    std::string id;
    std::vector<bool> objectivesAchieved;

    static void Reflect(Engine::Fields<LevelData>& f)
    {
        f.Field("id", &LevelData::id).Field("objectivesAchieved", &LevelData::objectivesAchieved);
    }
};
} // namespace Vostrel::Data
