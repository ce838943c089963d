// The mission result screen and the mission part of the HUD, from the game's own templates.
#include "audio/AudioSource.h"
#include "audio/UIAudioManager.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "singleplayer/objectives/_Objective.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"
#include "ui/CanvasGroup.h"
#include "ui/FadingGroup.h"
#include "ui/HUDSinglePlayer.h"
#include "ui/NumberDisplay.h"
#include "ui/ObjectiveUI.h"
#include "ui/SinglePlayerCompleteModal.h"
#include "ui/SinglePlayerCompleteModalAchievement.h"
#include "ui/Text.h"
#include "ui/UIAnimator.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using Rules::SinglePlayer::Objectives::LockState;
using VostrelTest::HostMatch;

namespace
{
// An objective whose text and state the test sets directly. Description and summary return the
// same text, so a row can be recognised on both the result screen and the HUD.
class Goal : public Rules::SinglePlayer::Objectives::_Objective
{
public:
    std::string m_Text;
    std::string objectiveDescription() const override { return m_Text; }
    std::string objectiveSummary() const override { return m_Text; }
};

// Opens the protected state of the rules to the tests, so that a mission can be filled and ended
// without playing a level.
class Mission : public Rules::SinglePlayer::SinglePlayerRulesProcessor
{
public:
    // The screens read the live objectives; these stand where the level's copies would.
    void Hold(Rules::SinglePlayer::Objectives::_Objective& objective)
    {
        // Stores a reference only; the objective still belongs to the world. The list keeps the
        // order of the calls.
        m_ObjectiveInstances.emplace_back(&objective);
    }
    // Sets the two flags the result screen reads and does nothing else, so no end-of-match steps
    // run.
    void End(bool failed)
    {
        m_MatchOver = true;
        m_MissionFailed = failed;
    }
};

class MissionScreens : public ::testing::Test
{
protected:
    // Creates the goal in the host's world and gives it its final text and state before the
    // mission holds it. Call it before the screen or HUD is shown, since those build their rows
    // from the list at that point.
    Goal& AddGoal(const std::string& text, LockState state, bool main = false)
    {
        Goal& goal = *m_Host.world().CreateGameObject(text).AddComponent<Goal>();
        goal.m_Text = text;
        goal.m_LockState = state;
        goal.m_IsPrimaryObjective = main;
        m_Mission->Hold(goal);
        return goal;
    }
    // Makes the screen from the game's template and hands it the rules, but leaves Show to the
    // test, so the balance before payment can still be read.
    UI::SinglePlayerCompleteModal& Screen()
    {
        Engine::GameObject& go = m_Host.world().InstantiateTemplate("ui/MissionResult");
        auto& screen = *go.GetComponent<UI::SinglePlayerCompleteModal>();
        screen.SetRulesProcessor(m_Mission);
        return screen;
    }
    Engine::UI::Text& Gears(UI::SinglePlayerCompleteModal& screen)
    {
        return *screen.m_CurrencyAmountDisplay->GetComponent<Engine::UI::Text>();
    }
    int Profile() { return Data::PlayerDataManager::s_Instance()->currency(); }
    // The jingle the result put on the interface's source (kept from the menu scene).
    Engine::AudioClip* Sting()
    {
        auto* sounds = Audio::UIAudioManager::s_Instance();
        // Each link is checked, so a missing manager, source or clip ends in a recorded failure
        // and a null result instead of a crash.
        Engine::AudioClip* clip =
            sounds && sounds->buttonSource() ? sounds->buttonSource()->clip().Get() : nullptr;
        EXPECT_NE(clip, nullptr) << "a jingle plays";
        return clip;
    }

    HostMatch m_Host;
    // Has to stay below m_Host: members are initialised in the order of declaration, and this one
    // uses the host's world.
    Mission* m_Mission = m_Host.world().CreateGameObject("Rules").AddComponent<Mission>();
};
} // namespace

TEST_F(MissionScreens, SuccessPaysTheNewObjectiveAndCountsItRowAfterRow)
{
    // One goal for each lock state. Only the newly unlocked one pays, so the profile rises by 100
    // although two rows show that amount.
    AddGoal("Reach the oasis", LockState::NewlyUnlocked, true);
    AddGoal("Take no damage", LockState::PreviouslyUnlocked);
    AddGoal("Finish in 60 s", LockState::Locked);
    m_Mission->End(false);
    // Read before Show, which pays the reward at once.
    const int before = Profile();
    UI::SinglePlayerCompleteModal& screen = Screen();
    screen.Show();

    EXPECT_EQ(screen.m_TitleTextbox->text(), "MISSION SUCCESSFUL");
    EXPECT_EQ(Sting(), Audio::UIAudioManager::s_Instance()->m_VictoryEffect.Get());
    EXPECT_EQ(Profile(), before + 100) << "paid at once, once";
    ASSERT_EQ(screen.rows().size(), 3u);
    EXPECT_EQ(&screen.rows()[0]->transform().root(), &screen.transform()) << "rows are the screen's own";
    EXPECT_EQ(screen.m_CurrencyDisplayObject->sceneSlot(), Engine::SceneSlot::Active);
    struct Row
    {
        const char* text;
        bool coinsShown;
        const char* coins;
        const char* clip;
    };
    // A new goal plays the clip that awards it, an earlier one rests in its achieved state without
    // coins, and a locked one plays nothing but still shows what it would pay. The null stands for
    // a hidden amount that is not compared.
    const Row expected[] = {{"Reach the oasis", true, "100", "Achieve"},
                            {"Take no damage", false, nullptr, "Achieved"},
                            {"Finish in 60 s", true, "100", ""}};
    for (size_t i = 0; i < 3; ++i)
    {
        UI::SinglePlayerCompleteModalAchievement& row = *screen.rows()[i];
        EXPECT_EQ(row.textbox()->text(), expected[i].text);
        EXPECT_EQ(row.m_CurrencyTextbox->gameObject().activeSelf(), expected[i].coinsShown) << i;
        if (expected[i].coins)
        {
            EXPECT_EQ(row.m_CurrencyTextbox->text(), expected[i].coins) << i;
        }
        EXPECT_EQ(row.animator()->currentClip(), expected[i].clip) << i;
    }
    std::vector<std::string> headings;
    // Headings and rows share one parent, so whatever lacks the row component is a heading. The
    // order of the children gives the order on the screen.
    for (Engine::Transform* child : screen.m_AchievementObjectsParent->transform().children())
        if (!child->gameObject().GetComponent<UI::SinglePlayerCompleteModalAchievement>())
            headings.push_back(child->gameObject().GetComponent<Engine::UI::Text>()->text());
    EXPECT_EQ(headings, (std::vector<std::string>{"MAIN OBJECTIVE", "BONUS OBJECTIVES"}));

    // The profile already holds the reward, yet the screen starts from the old balance and catches
    // up as the row's animation plays.
    EXPECT_EQ(Gears(screen).text(), std::to_string(before));
    m_Host.RunFor(0.25f);
    EXPECT_EQ(Gears(screen).text(), std::to_string(before))
        << "the row's animation has not reached its count";
    m_Host.RunFor(1.0f);
    EXPECT_EQ(Gears(screen).text(), std::to_string(before + 100));
    // The row gives up its 100 while the balance takes it on, so it ends at 0.
    EXPECT_EQ(screen.rows()[0]->m_CurrencyTextbox->text(), "0") << "the row's own reward counted down";
}

TEST_F(MissionScreens, FailureListsOnlyTheMainObjectiveWithARedXAndPaysNothing)
{
    AddGoal("Protect the convoy", LockState::Locked, true);
    // This goal would pay after a success. Here it has to be neither listed nor paid.
    AddGoal("Take no damage", LockState::NewlyUnlocked);
    m_Mission->End(true);
    const int before = Profile();
    UI::SinglePlayerCompleteModal& screen = Screen();
    screen.Show();
    EXPECT_EQ(screen.m_TitleTextbox->text(), "MISSION FAILED");
    EXPECT_EQ(Sting(), Audio::UIAudioManager::s_Instance()->m_FailureEffect.Get());
    EXPECT_EQ(screen.m_ContinueButtonPrompt->text(), "MENU");
    ASSERT_EQ(screen.rows().size(), 1u);
    EXPECT_TRUE(screen.rows()[0]->m_RedX->activeSelf());
    EXPECT_FALSE(screen.rows()[0]->m_CurrencyTextbox->gameObject().activeSelf());
    EXPECT_FALSE(screen.m_CurrencyDisplayObject->activeSelf());
    // Two seconds leave time for a late payment to show up.
    m_Host.RunFor(2);
    EXPECT_EQ(Profile(), before);
}

TEST_F(MissionScreens, WithoutMissionRulesTheScreenSaysItIsNotSetUp)
{
    // Built by hand instead of through Screen(), which would have set the rules.
    Engine::GameObject& go = m_Host.world().InstantiateTemplate("ui/MissionResult");
    auto& screen = *go.GetComponent<UI::SinglePlayerCompleteModal>();
    Engine::LogCapture log;
    screen.Show();
    EXPECT_TRUE(log.Contains("SPCompleteModal not set up!"));
    EXPECT_TRUE(screen.rows().empty());
}

TEST_F(MissionScreens, TheMissionHudShowsTheMainObjectiveFirstAndFadesTheBonusRows)
{
    // The bonus goal is added first, so the main objective can only come out on top if the HUD
    // sorts it there.
    AddGoal("Collect 3 crates", LockState::Locked);
    AddGoal("Reach the oasis", LockState::Locked, true);
    Engine::GameObject& go = m_Host.world().CreateGameObject("MissionHud");
    auto* hud = go.AddComponent<UI::HUDSinglePlayer>();
    EXPECT_FALSE(go.activeSelf()) << "hidden outside missions";
    // Builds a model row from code. It is switched off before its components are added, so the
    // model itself does not appear; the CanvasGroup carries the alpha that is checked below.
    auto row = [&](const char* name)
    {
        Engine::GameObject& r = m_Host.world().CreateGameObject(name);
        r.SetActive(false);
        auto* ui = r.AddComponent<UI::ObjectiveUI>();
        ui->m_SummaryText = r.AddComponent<Engine::UI::Text>();
        r.AddComponent<Engine::UI::CanvasGroup>();
        r.AddComponent<UI::FadingGroup>();
        return ui;
    };
    hud->m_ObjectiveUiElement = row("MainRow");
    hud->m_SecondaryUiElement = row("BonusRow");
    Engine::GameObject& parent = m_Host.world().CreateGameObject("Rows", &go.transform());
    hud->m_ObjectiveParent = &parent.transform();

    Engine::LogCapture log;
    // Null rules stand for a match that is not a mission: the HUD logs the message and stays
    // hidden.
    hud->ShowHud(nullptr);
    EXPECT_TRUE(log.Contains("Tried to show single player HUD in non-singleplayer game!!!"));
    EXPECT_FALSE(go.activeSelf());

    hud->ShowHud(m_Mission);
    EXPECT_TRUE(go.activeSelf());
    // Asserted because the first child is read next. One main and one bonus goal make two rows.
    ASSERT_EQ(parent.transform().childCount(), 2);
    EXPECT_EQ(parent.transform().GetChild(0).gameObject().GetComponent<Engine::UI::Text>()->text(),
              "Reach the oasis");
    ASSERT_EQ(hud->secondaryObjectives().size(), 1u);
    auto* bonus = hud->secondaryObjectives()[0]->GetComponent<Engine::UI::CanvasGroup>();
    // Starts the fade of the bonus rows. It takes about 4 s, so after 2 s the alpha is near one
    // half.
    hud->OnEnabled(true);
    m_Host.RunFor(2.0f);
    EXPECT_NEAR(bonus->alpha(), 0.5f, 0.05f);
    // The pause brings the rows back to full alpha at once, with no frame in between, so the
    // player can read them.
    hud->OnPause();
    EXPECT_FLOAT_EQ(bonus->alpha(), 1.0f);
    hud->OnResume();
    // 4.1 s is longer than the whole fade, so the row is gone even when it starts again from full
    // alpha.
    m_Host.RunFor(4.1f);
    EXPECT_LT(bonus->alpha(), 0.01f);
}
