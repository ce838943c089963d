/*
 * Counts destroyed NPCs that match T and reports success once the goal is reached. T is fixed by
 * the deriving class, which may also replace the texts.
 */
#pragma once
// Achieved once enough NPCs of kind T have been destroyed.
#include "core/Format.h"
#include "singleplayer/Npc.h"
#include "singleplayer/objectives/_Objective.h"

#include <type_traits>

namespace Vostrel::Rules::SinglePlayer::Objectives
{
template <typename T> class _defeatedEnemiesTotal : public _Objective
{
public:
    int m_destroyedEnemiesNumber = 5;
    bool m_IsSecondaryEnemy = false; // the count includes the escorted target

    static void Reflect(Engine::Fields<_defeatedEnemiesTotal>& f)
    {
        // The type of f depends on T, so without the template keyword the < after Base would be
        // read as less-than.
        f.template Base<_Objective>()
            .Field("m_destroyedEnemiesNumber", &_defeatedEnemiesTotal::m_destroyedEnemiesNumber)
            .Field("m_IsSecondaryEnemy", &_defeatedEnemiesTotal::m_IsSecondaryEnemy);
    }

    int currentDefeated() const { return m_CurrentDefeated; }

    std::string objectiveDescription() const override
    {
        int n = m_destroyedEnemiesNumber;
        if (n < 2)
            return Engine::Format("Defeat {0} the VIP tank", n);
        // Changes the wording only: with 5 the text asks for 4 escort tanks, but DestroyNpc still
        // counts to 5, the target being the fifth.
        if (m_IsSecondaryEnemy)
            return Engine::Format("Destroy {0} escort tanks", n - 1);
        return Engine::Format("Destroy {0} enemies", n);
    }
    std::string objectiveSummary() const override { return objectiveDescription(); }

    void DestroyNpc(Vostrel::SinglePlayer::Npc& npc) override
    {
        // For T = Npc each NPC counts and the cast is left out at compile time; for a narrower T,
        // others return before the count.
        if constexpr (!std::is_same_v<T, Vostrel::SinglePlayer::Npc>)
            if (!dynamic_cast<T*>(&npc))
                return;
        ++m_CurrentDefeated;
        if (m_CurrentDefeated >= m_destroyedEnemiesNumber)
            Achieved();
    }

private:
    int m_CurrentDefeated = 0;
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
