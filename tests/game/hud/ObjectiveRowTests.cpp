// Objective rows as the HUD and the briefing set them up.
#include "scene/GameObject.h"
#include "scene/World.h"
#include "singleplayer/objectives/_Objective.h"
#include "ui/ObjectiveUI.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using Rules::SinglePlayer::Objectives::LockState;

namespace
{
// The long and the short wording differ, so a test can tell which of the two Setup put in the row.
class WordedObjective : public Rules::SinglePlayer::Objectives::_Objective
{
public:
    std::string objectiveDescription() const override { return "Reach the oasis before the storm"; }
    std::string objectiveSummary() const override { return "Reach the oasis"; }
};

// Parents the object at creation and gives it a RectTransform; the caller adds its own widget
// component to the reference it gets back.
Engine::GameObject& Child(Engine::World& world, Engine::GameObject& parent, const char* name)
{
    Engine::GameObject& go = world.CreateGameObject(name, &parent.transform());
    go.AddComponent<Engine::UI::RectTransform>();
    return go;
}

class ObjectiveRow : public ::testing::Test
{
protected:
    Engine::World world;
    // Built after the world and before the objects that follow, and destroyed in reverse order, so
    // the scope ends while the world still exists.
    Engine::World::Scope scope{world};
    Engine::GameObject& row = world.CreateGameObject("Row");
    UI::ObjectiveUI* ui = row.AddComponent<UI::ObjectiveUI>();
    WordedObjective& objective = *world.CreateGameObject("Objective").AddComponent<WordedObjective>();

    // Wires only the text. The reward and achieved widgets stay unset until a test adds them.
    void SetUp() override { ui->m_SummaryText = Child(world, row, "Text").AddComponent<Engine::UI::Text>(); }
};
} // namespace

TEST_F(ObjectiveRow, ShowsTheTextTheRewardOrTheAchievedMark)
{
    Engine::GameObject& reward = Child(world, row, "Reward");
    ui->m_RewardText = Child(world, reward, "Amount").AddComponent<Engine::UI::Text>();
    ui->m_AchievedImage = &Child(world, row, "Achieved");
    objective.m_GearReward = 150;

    struct Case
    {
        LockState state;
        bool summary;
        const char* text;
        const char* amount;
        bool achievedShown, rewardShown;
    };
    // One row goes through all three cases, so Setup also has to undo the case before: the last
    // one hides the reward that was showing and turns its 150 into 0 as the mark appears.
    for (Case c :
         {Case{LockState::Locked, true, "Reach the oasis", "150", false, true},
          Case{LockState::NewlyUnlocked, false, "Reach the oasis before the storm", "150", false, true},
          Case{LockState::PreviouslyUnlocked, true, "Reach the oasis", "0", true, false}})
    {
        objective.m_LockState = c.state;
        ui->Setup(objective, c.summary);
        EXPECT_EQ(ui->m_SummaryText->text(), c.text);
        EXPECT_EQ(ui->m_RewardText->text(), c.amount);
        EXPECT_EQ(ui->m_AchievedImage->activeSelf(), c.achievedShown);
        EXPECT_EQ(reward.activeSelf(), c.rewardShown);
    }
}

TEST_F(ObjectiveRow, ARowWithoutRewardWidgetsOnlySetsItsText)
{
    // Neither the reward text nor the achieved image was assigned, so Setup has to pass over both.
    ui->Setup(objective, true);
    EXPECT_EQ(ui->m_SummaryText->text(), "Reach the oasis");
}
