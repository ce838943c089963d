/*
 * Declares a singleton panel that Show fills with a heading and fresh standings and Hide puts
 * away.
 */
#pragma once
// The standings shown to a player whose tank waits to respawn.
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"

#include <string>

namespace Engine::UI
{
class Text;
}

namespace Vostrel::Rules
{
class RulesProcessor;
}

namespace Vostrel::UI
{
class LeaderboardUI;

class InGameLeaderboardModal : public Utilities::Singleton<InGameLeaderboardModal>
{
public:
    Engine::Ref<LeaderboardUI> m_Leaderboard;
    Engine::Ref<Engine::UI::Text> m_Heading;

    static void Reflect(Engine::Fields<InGameLeaderboardModal>& f);

    void Show(const std::string& heading);
    void Hide();

protected:
    void Awake() override;

private:
    // Empty until a Show finds the current mode's processor, then reused by later calls.
    Engine::Ref<Rules::RulesProcessor> m_Rules;
};
} // namespace Vostrel::UI
