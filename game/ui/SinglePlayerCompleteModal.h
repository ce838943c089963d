/*
 * Shows the outcome of a mission and plays its earned rewards one row at a time. Reflected fields
 * hold the templates, texts and target objects; the private ones hold the state that SetUp fills
 * and DoAchievement consumes. Show is the entry point and calls both in that order.
 */
#pragma once
// The mission result: success or failure, the main and bonus objectives, and the gears of
// each newly achieved objective counted in, row after row.
#include "ui/OfflineEndGameModal.h"

#include <deque>
#include <string>
#include <vector>

namespace Engine
{
class GameObject;
}

namespace Vostrel::Rules::SinglePlayer
{
class SinglePlayerRulesProcessor;
namespace Objectives
{
class _Objective;
}
} // namespace Vostrel::Rules::SinglePlayer

namespace Vostrel::UI
{
class NumberDisplay;
class SinglePlayerCompleteModalAchievement;

class SinglePlayerCompleteModal : public OfflineEndGameModal
{
public:
    // Played on a queued, newly unlocked row; the name below is for rows that were unlocked
    // earlier.
    std::string m_AchieveAnimationName = "Achieve";
    std::string m_AchievedAnimationName = "Achieved";
    Engine::Ref<SinglePlayerCompleteModalAchievement> m_AchievementObjectsTemplate;
    Engine::Ref<SinglePlayerCompleteModalAchievement> m_PrimaryAchievementObjectsTemplate;
    Engine::Ref<Engine::UI::Text> m_AchievementHeadingTemplate;
    Engine::Ref<Engine::GameObject> m_MainPanel;
    Engine::Ref<Engine::GameObject> m_AchievementObjectsParent;
    Engine::Ref<NumberDisplay> m_CurrencyAmountDisplay;
    Engine::Ref<Engine::GameObject> m_CurrencyDisplayObject;
    // Height given to m_MainPanel on failure only; success keeps the authored height.
    float m_FailedPanelHeight = 600;
    Engine::Ref<Engine::UI::Text> m_ContinueButtonPrompt;
    std::string m_ContinueButtonFailMessage = "MENU";
    std::string m_SuccessText = "MISSION SUCCESSFUL";
    std::string m_FailText = "MISSION FAILED";

    static void Reflect(Engine::Fields<SinglePlayerCompleteModal>& f);

    void Show() override;
    void SetUp(const std::vector<Rules::SinglePlayer::Objectives::_Objective*>& objectives);
    // Starts the next queued row; also called by a row when its animation ends.
    void DoAchievement();
    bool hasBeenSetUp() const { return m_HasBeenSetUp; }
    const std::vector<Engine::Ref<SinglePlayerCompleteModalAchievement>>& rows() const { return m_Rows; }

private:
    Engine::Transform* RowParent() const;
    void AddHeading(const std::string& text);
    SinglePlayerCompleteModalAchievement* AddRow(const Rules::SinglePlayer::Objectives::_Objective& objective,
                                                 bool main);

    // Set at the end of SetUp; Show starts no animation without it.
    bool m_HasBeenSetUp = false;
    // Newly unlocked rows still waiting to animate, in objective order. m_Rows keeps every row
    // created, whether queued or not.
    std::deque<Engine::Ref<SinglePlayerCompleteModalAchievement>> m_AchievementsToPlay;
    std::vector<Engine::Ref<SinglePlayerCompleteModalAchievement>> m_Rows;
    Engine::Ref<Rules::SinglePlayer::SinglePlayerRulesProcessor> m_SinglePlayerRulesProcessor;
};
} // namespace Vostrel::UI
