/*
 * Plays short missions by hand and checks what the rules decide: won or lost, which objectives
 * unlock, which medals reach the saved profile and which texts are shown. A test passes objectives
 * as JSON to StartMission, reports events through DestroyNpc, EntersZone and TankDies or lets the
 * clock run, then reads the state back. The order of the objectives matters, since entry i of the
 * list is also entry i of the level's medals. After each Restart() the level is selected again
 * with SetupSinglePlayer before a new mission starts. Registered tanks sit in the static
 * GameManager::s_Tanks, which the tests that add tanks clear at their end.
 */
#include "MissionWorld.h"

#include "singleplayer/objectives/_Collector.h"
#include "singleplayer/objectives/_protectTeamUntilTargetDies.h"

#include <functional>

namespace Vostrel::Testing
{
namespace
{
using Vostrel::Rules::SinglePlayer::Objectives::LockState;

// The primary flag is what makes an objective decide the mission. The bonus strings below leave it
// out, so their success or failure ends nothing.
const std::string MAIN_TARGET = R"({"type": "_targetElimination", "m_IsPrimaryObjective": true})";
const std::string MAIN_PROTECT = R"({"type": "_teamProtector", "m_IsPrimaryObjective": true})";
const std::string MAIN_SURVIVE_60 =
    R"({"type": "_successTimeGame", "m_IsPrimaryObjective": true, "m_Timer": 60})";
// The main target's own death counts as a kill too, so destroying it completes both this bonus and
// MAIN_TARGET with a single event.
const std::string BONUS_ANY_KILL = R"({"type": "_destroyEnemies", "m_destroyedEnemiesNumber": 1})";
const std::string BONUS_FIVE_KILLS = R"({"type": "_destroyEnemies", "m_destroyedEnemiesNumber": 5})";
// This bonus counts as unlocked from the start and is lost when its 30 seconds run out, so a quick
// win earns it without any further event.
const std::string BONUS_IN_30 = R"({"type": "_failTimeGame", "m_Timer": 30})";

class MissionRulesTest : public MissionWorld
{
};

// One mission played from a given medal list: the objectives go in, play sends the events, and the
// saved medals are compared once before and once after them.
struct RuleCase
{
    const char* name;
    std::vector<bool> before; // the profile's list for the level before the mission
    std::vector<std::string> objectives;
    std::function<void(MissionRulesTest&, MissionWorld::Rules&)> play;
    // Read from the saved profile right after the rules start, before play runs.
    std::vector<bool> savedAtStart;
    std::vector<bool> savedAtEnd;
    // Success has no column of its own: it is derived as over and not failed.
    bool over;
    bool failed;
};
} // namespace

TEST_F(MissionRulesTest, MedalsAreRecordedOnlyForASuccessfulMission)
{
    // For the rows that only look at what the start of a mission saves.
    auto nothing = [](MissionRulesTest&, Rules&) {};
    const RuleCase cases[] = {
        {"first play saves three false entries at the start",
         {},
         {MAIN_TARGET, BONUS_ANY_KILL, BONUS_IN_30},
         nothing,
         {false, false, false},
         {false, false, false},
         false,
         false},
        {"a list that grew keeps its entries and gains a false one",
         {true, false},
         {MAIN_TARGET, BONUS_ANY_KILL, BONUS_FIVE_KILLS},
         nothing,
         {true, false, false},
         {true, false, false},
         false,
         false},
        {"bonus achieved, then the main objective failed: nothing saved",
         {},
         {MAIN_PROTECT, BONUS_ANY_KILL, BONUS_FIVE_KILLS},
         [](MissionRulesTest& t, Rules& r)
         {
             // The order is the point: the bonus unlocks first, and only then does the death of
             // the primary target fail the protection. The saved list must still be all false,
             // although entry 1 was unlocked during play.
             r.DestroyNpc(t.Make<SinglePlayer::Npc>("Enemy"));
             EXPECT_EQ(t.Objective(r, 1).lockState(), LockState::NewlyUnlocked);
             r.DestroyNpc(t.Target(true));
         },
         {false, false, false},
         {false, false, false},
         true,
         true},
        {"main achieved with a bonus achieved before and again: the entry stays true",
         {false, true, false},
         {MAIN_TARGET, BONUS_ANY_KILL, BONUS_IN_30},
         [](MissionRulesTest& t, Rules& r)
         {
             // One kill completes the main objective and the kill bonus. Entry 1 was true in the
             // profile, so it must keep reporting PreviouslyUnlocked instead of turning into
             // NewlyUnlocked. Entry 2 is earned as well, because no time has passed on its 30 s
             // clock.
             r.DestroyNpc(t.Target(true));
             EXPECT_EQ(t.Objective(r, 1).lockState(), LockState::PreviouslyUnlocked);
         },
         {false, true, false},
         {true, true, true},
         true,
         false},
        {"the tank dying after the main objective was achieved changes nothing",
         {},
         {MAIN_TARGET, BONUS_ANY_KILL, BONUS_FIVE_KILLS},
         [](MissionRulesTest& t, Rules& r)
         {
             // This kill already wins the mission and is kill 1 of 1 for entry 1 but only 1 of 5
             // for entry 2, hence {true, true, false}. The tank's death comes after the decision
             // and must not turn it.
             r.DestroyNpc(t.Target(true));
             r.TankDies(t.PlayerTank());
         },
         {false, false, false},
         {true, true, false},
         true,
         false},
        {"dying at 59.5 s of a 60 s survival stays a defeat",
         {},
         {MAIN_SURVIVE_60, BONUS_IN_30, BONUS_ANY_KILL},
         [](MissionRulesTest& t, Rules& r)
         {
             // The last second takes the clock to 60.5 s, past the 60 s goal. A rule that still
             // listened to its timer after the defeat would now report a win.
             t.RunFor(59.5f);
             r.TankDies(t.PlayerTank());
             t.RunFor(1.0f);
         },
         {false, false, false},
         {false, false, false},
         true,
         true},
        {"a 30 s bonus met at 29.5 s is kept when its clock would run out",
         {},
         {MAIN_TARGET, BONUS_IN_30, BONUS_FIVE_KILLS},
         [](MissionRulesTest& t, Rules& r)
         {
             // The win comes at 29.5 s and the clock then goes on to 30.5 s. The bonus would be
             // lost at 30 s if its timer still counted after the mission was decided.
             t.RunFor(29.5f);
             r.DestroyNpc(t.Target(true));
             t.RunFor(1.0f);
         },
         {false, false, false},
         {true, true, false},
         true,
         false},
        {"once the mission is won, later events change neither the outcome nor a medal",
         {},
         {MAIN_PROTECT, BONUS_ANY_KILL, BONUS_FIVE_KILLS},
         [](MissionRulesTest& t, Rules& r)
         {
             // The same NPC is used for both events. Its arrival wins the mission; its later death
             // would otherwise fail the protection and complete the one-kill bonus, so the
             // expected {true, false, false} rules out both effects.
             auto& target = t.Target(true);
             r.EntersZone(target.gameObject(), t.Make<SinglePlayer::TargetZone>("Goal"));
             r.DestroyNpc(target);
         },
         {false, false, false},
         {true, false, false},
         true,
         false},
    };
    for (const RuleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        GameSettings::s_Instance()->SetupSinglePlayer(0, Vostrel::Rules::ModeDetails("Test level", ""));
        // The whole list is replaced, so nothing saved by the case before carries over. It has to
        // be in place before StartMission, because the objectives take their PreviouslyUnlocked
        // state from it.
        profile().GetLevelData(LEVEL_ID).objectivesAchieved = c.before;
        profile().SaveData();
        Rules& rules = StartMission(c.objectives);
        EXPECT_EQ(SavedMedals(), c.savedAtStart);
        // The bound is the old list, which may be shorter than the mission: with {true, false} and
        // three objectives only entries 0 and 1 are looked at.
        for (size_t i = 0; i < c.before.size(); ++i)
            if (c.before[i])
            {
                EXPECT_EQ(Objective(rules, static_cast<int>(i)).lockState(), LockState::PreviouslyUnlocked);
            }
        c.play(*this, rules);
        EXPECT_EQ(rules.matchOver(), c.over);
        EXPECT_EQ(rules.missionFailed(), c.failed);
        // An undecided mission is neither failed nor completed, so both parts of the condition are
        // needed.
        EXPECT_EQ(rules.missionSuccessfullyCompleted(), c.over && !c.failed);
        // MatchEnd is called by hand, and only for a decided mission. In the rows that stay
        // undecided the saved list has to equal the one from the start.
        if (rules.matchOver())
            rules.MatchEnd();
        EXPECT_EQ(SavedMedals(), c.savedAtEnd);
        // The list is static and belongs to no fixture, so a tank left in it could count as a
        // second player in the next case.
        GameManager::s_Tanks.clear();
    }
}

// The first half has one registered tank and expects exactly that one. The second registers two
// and expects null with a logged message, not a choice between them.
TEST_F(MissionRulesTest, AWinnerIsThePlayerTankAndNeverOneOfSeveral)
{
    auto& tank = PlayerTank();
    Rules& rules = StartMission({MAIN_TARGET});
    rules.DestroyNpc(Target(true));
    EXPECT_TRUE(rules.hasWinner());
    EXPECT_EQ(rules.playerTank(), &tank);

    Restart();
    GameSettings::s_Instance()->SetupSinglePlayer(0, Vostrel::Rules::ModeDetails("Test level", ""));
    PlayerTank();
    PlayerTank();
    // Capturing begins before the rules exist, so the message is caught whether it is logged at
    // their start or by the playerTank() call.
    Engine::LogCapture log;
    Rules& crowded = StartMission({MAIN_TARGET});
    EXPECT_EQ(crowded.playerTank(), nullptr);
    EXPECT_TRUE(log.Contains("Can't be more than one player in single player game"));
    GameManager::s_Tanks.clear();
}

TEST_F(MissionRulesTest, ALevelWithoutABriefingMayStartAtOnce)
{
    // The template from StartMission sets nothing but the objectives. No frame is run either, so
    // the mission must be ready at once, and the round message falls back on the name given to
    // ModeDetails.
    Rules& rules = StartMission({MAIN_TARGET});
    EXPECT_TRUE(rules.canStartGame());
    EXPECT_EQ(rules.GetRoundMessage(), "Test level");
}

// ---- objectives ----

TEST_F(MissionRulesTest, ObjectivesDescribeThemselvesWithTheirNumbers)
{
    struct TextCase
    {
        std::string objective, description, summary;
    };
    // The expected texts are exact. The numbers follow different rules: a ratio of 0.125 is 12.5%
    // but shows as 12%, while a timer of 12.5 keeps its fraction and 60 shows none. A secondary
    // enemy count of 4 shows as 3 escorts. Rows without a number pin the defaults, such as 5
    // enemies and 30 seconds.
    const TextCase cases[] = {
        {R"({"type": "_Objective"})", "An Objective Description", "Short Summary"},
        {R"({"type": "_Collector"})", "Collect 1 Canteen", "Collect 1 Canteen"},
        {R"({"type": "_Collector", "m_collectedNumber": 3})", "Collect 3 Canteens", "Collect 3 Canteens"},
        {R"({"type": "_avoidDamageCost"})", "Avoid tank damage costs", "Stay intact"},
        {R"({"type": "_avoidDamageCost", "m_HealthRatio": 0.75})", "Avoid 75% damage to the tank",
         "Stay intact"},
        {R"({"type": "_avoidDamageCost", "m_HealthRatio": 0.125})", "Avoid 12% damage to the tank",
         "Stay intact"},
        {R"({"type": "_destroyEnemies", "m_destroyedEnemiesNumber": 1})", "Defeat 1 the VIP tank",
         "Defeat 1 the VIP tank"},
        {R"({"type": "_defeatedNPCTotal", "m_destroyedEnemiesNumber": 4, "m_IsSecondaryEnemy": true})",
         "Destroy 3 escort tanks", "Destroy 3 escort tanks"},
        {R"({"type": "_destroyEnemies"})", "Destroy 5 enemies", "Destroy 5 enemies"},
        {R"({"type": "_destroyEnemiesGroup", "m_destroyedEnemiesNumber": 3})",
         "Destroy targets before they arrive at their destination", "Defeat targets"},
        {R"({"type": "_targetElimination"})", "Elimination Target!", "Elimination Target!"},
        {R"({"type": "_destroyTheGuardians"})", "Destroy the target before it gets to its destination",
         "Defeat the target"},
        {R"({"type": "_teamProtector"})", "Protect your team to its destination", "Protect your team"},
        {R"({"type": "_protectTeamUntilTargetDies"})", "Protect your team to its destination",
         "Protect your team"},
        {R"({"type": "_gotoAZone"})", "Find the stop location", "Find the stop location"},
        {R"({"type": "_failTimeGame"})", "Complete the main objective in 30 seconds", "Finish in: 30s"},
        {R"({"type": "_failTimeGame", "m_Timer": 12.5, "m_ObjectiveDescriptionText": "Reach the oasis in",
            "m_ObjectiveSummaryText": "Oasis in"})",
         "Reach the oasis in 12.5 seconds", "Oasis in 12.5s"},
        {R"({"type": "_successTimeGame", "m_Timer": 60})", "Endure to the end for 60 seconds",
         "Stay alive for: 60s"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.objective);
        // There is no Restart between the rows. StartMission numbers its templates, so each row
        // gets its own files even though the earlier rules are still in the world.
        Rules& rules = StartMission({c.objective});
        EXPECT_EQ(Objective(rules, 0).objectiveDescription(), c.description);
        EXPECT_EQ(Objective(rules, 0).objectiveSummary(), c.summary);
        // No row sets a reward, so this checks the default.
        EXPECT_EQ(Objective(rules, 0).currencyReward(), 100);
    }
}

TEST_F(MissionRulesTest, TheCollectorCountsCanteensThatATankPicksUp)
{
    auto& tank = PlayerTank();
    Rules& rules = StartMission({MAIN_TARGET, R"({"type": "_Collector", "m_collectedNumber": 3})"});
    // The cast is unchecked and relies on entry 1 of the list above being the _Collector. It is
    // needed to reach collected().
    auto& collector = static_cast<Vostrel::Rules::SinglePlayer::Objectives::_Collector&>(Objective(rules, 1));
    Engine::GameObject& display = tank.display()->gameObject();
    auto& shell = world().CreateGameObject("Shell");
    // Each of these two events gets one thing wrong: first an object that is no tank enters a
    // collectible, then a tank enters a zone that is no collectible.
    rules.EntersZone(shell, Make<SinglePlayer::Collectible>("Canteen"));
    rules.EntersZone(display, Make<SinglePlayer::TargetZone>("Stop"));
    EXPECT_EQ(collector.collected(), 0) << "only a tank in a collectible counts";
    // Two of three canteens leave the objective locked; the third unlocks it.
    rules.EntersZone(display, Make<SinglePlayer::Collectible>("Canteen"));
    rules.EntersZone(display, Make<SinglePlayer::Collectible>("Canteen"));
    EXPECT_EQ(collector.lockState(), LockState::Locked);
    rules.EntersZone(display, Make<SinglePlayer::Collectible>("Canteen"));
    EXPECT_EQ(collector.lockState(), LockState::NewlyUnlocked);
    EXPECT_FALSE(rules.matchOver()) << "a bonus objective ends nothing";
    GameManager::s_Tanks.clear();
}

TEST_F(MissionRulesTest, AvoidingDamageHoldsAboveItsRatioAndAFailedMainOneLosesTheMission)
{
    auto& tank = PlayerTank();
    Rules& rules = StartMission(
        {R"({"type": "_avoidDamageCost", "m_HealthRatio": 0.75, "m_IsPrimaryObjective": true})"});
    RunFrames(1); // the player's health is watched from the first frame on
    // The event is raised by hand, so only the reported ratio matters here. 0.8 is above the limit
    // of 0.75 and the objective holds; 0.74 is below it, which takes the unlocked state back and,
    // as this is the main objective, loses the mission.
    tank.health()->healthChanged(0.8f);
    EXPECT_EQ(Objective(rules, 0).lockState(), LockState::NewlyUnlocked);
    EXPECT_FALSE(rules.matchOver());
    tank.health()->healthChanged(0.74f);
    EXPECT_EQ(Objective(rules, 0).lockState(), LockState::Locked);
    EXPECT_TRUE(rules.matchOver());
    EXPECT_TRUE(rules.missionFailed());
    // The tank goes first, as when the match ends: the objective lets go of nothing that is gone.
    world().Destroy(tank.gameObject());
    // Running a frame here completes the tank's destruction before the rules are destroyed, so the
    // objective is torn down when the health it watched no longer exists.
    RunFrames(1);
    world().Destroy(rules.gameObject());
    RunFrames(1);
    GameManager::s_Tanks.clear();
}

TEST_F(MissionRulesTest, TimersDecideWhenTheyRunOut)
{
    // A bonus timer running out loses the bonus only.
    Rules& bonus = StartMission({MAIN_TARGET, BONUS_IN_30});
    // The checks stand 0.1 s on either side of the limit, at 29.9 s and 30.1 s, so they do not
    // depend on which frame lands on 30 s exactly.
    RunFor(29.9f);
    EXPECT_EQ(Objective(bonus, 1).lockState(), LockState::NewlyUnlocked);
    RunFor(0.2f);
    EXPECT_EQ(Objective(bonus, 1).lockState(), LockState::Locked);
    EXPECT_FALSE(bonus.matchOver());

    // A main one fails the mission.
    Restart();
    GameSettings::s_Instance()->SetupSinglePlayer(0, Vostrel::Rules::ModeDetails("Test level", ""));
    Rules& main = StartMission({R"({"type": "_failTimeGame", "m_IsPrimaryObjective": true, "m_Timer": 30})"});
    RunFor(30.1f);
    EXPECT_TRUE(main.missionFailed());

    // Surviving 60 s wins.
    Restart();
    GameSettings::s_Instance()->SetupSinglePlayer(0, Vostrel::Rules::ModeDetails("Test level", ""));
    Rules& survive = StartMission({MAIN_SURVIVE_60});
    // The same margin for the opposite kind of timer: at 59.9 s nothing is decided, at 60.1 s
    // running out means success.
    RunFor(59.9f);
    EXPECT_FALSE(survive.matchOver());
    RunFor(0.2f);
    EXPECT_TRUE(survive.missionSuccessfullyCompleted());
}

TEST_F(MissionRulesTest, ProtectingTheTeamIsLostWithAnyMemberBeforeTheTarget)
{
    Rules& rules = StartMission({MAIN_PROTECT, R"({"type": "_protectTeamUntilTargetDies"})"});
    auto& protect = static_cast<Vostrel::Rules::SinglePlayer::Objectives::_protectTeamUntilTargetDies&>(
        Objective(rules, 1));
    // A plain Npc is not a TargetNpc, so its death must leave the protection untouched.
    rules.DestroyNpc(Make<SinglePlayer::Npc>("Crate")); // not a team member
    EXPECT_FALSE(protect.failedObjective());
    // An escort, not the primary target. Its death alone fails this objective.
    rules.DestroyNpc(Target(false));
    EXPECT_TRUE(protect.failedObjective());
    // The target's death would complete the objective if the team were whole. Coming after the
    // escort's, it must not undo the failure, so the state stays Locked.
    rules.DestroyNpc(Target(true));
    EXPECT_EQ(protect.lockState(), LockState::Locked);
    EXPECT_TRUE(rules.missionFailed()) << "the main objective lost its target";
}

TEST_F(MissionRulesTest, AnObjectiveAchievedBeforeStaysSoWhenItFailsNow)
{
    // Setting the list in the profile is enough for the rules to see it; this test does not read
    // the saved copy.
    profile().GetLevelData(LEVEL_ID).objectivesAchieved = {false, true};
    Rules& rules = StartMission({MAIN_TARGET, R"({"type": "_destroyTheGuardians"})"});
    auto& target = Target(true);
    // The target's arrival fails the bonus that wanted it destroyed first. The medal from an
    // earlier play must survive that, and the mission goes on because the main objective is still
    // open.
    rules.EntersZone(target.gameObject(), Make<SinglePlayer::TargetZone>("Goal"));
    EXPECT_EQ(Objective(rules, 1).lockState(), LockState::PreviouslyUnlocked);
    EXPECT_FALSE(rules.matchOver());
}
} // namespace Vostrel::Testing
