#pragma once
// An authored team of team deathmatch; its colour is its identity.
#include "core/Color.h"
#include "core/ColorFields.h"
#include "core/Fields.h"

#include <string>

namespace Vostrel::Rules
{
class Team
{
public:
    Engine::Color m_TeamColor;
    std::string m_TeamName;

    static void Reflect(Engine::Fields<Team>& f)
    {
        f.Field("m_TeamColor", &Team::m_TeamColor).Field("m_TeamName", &Team::m_TeamName);
    }

    std::string teamName() const;
    int score() const { return m_Score; }
    void IncrementScore() { ++m_Score; }

private:
    int m_Score = 0;
};
} // namespace Vostrel::Rules
