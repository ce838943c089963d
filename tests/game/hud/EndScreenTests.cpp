// Result screens, the kill feed and the standings of a free-for-all on the game's own arena,
// and the counting number they use.
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "match/rules/FreeForAll.h"
#include "match/rules/RulesProcessor.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "ui/EndGameCountDown.h"
#include "ui/Image.h"
#include "ui/InGameLeaderboardModal.h"
#include "ui/InGameNotificationManager.h"
#include "ui/LeaderboardUI.h"
#include "ui/LeaderboardUIElement.h"
#include "ui/MultiplayerEndGameModal.h"
#include "ui/NumberDisplay.h"
#include "ui/PauseButton.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
constexpr float kStep = 1.0f / 64.0f; // an exact binary fraction, so steps land on 0.125 s

// The start text followed by each change of it, in order, and how often the callback ran.
struct Counted
{
    std::vector<std::string> shown;
    int callbacks = 0;
};

// Runs a single NumberDisplay in a world of its own for the given seconds and records what its
// Text showed. Time goes on after the count has ended if seconds exceeds duration, so a second
// callback would be noticed.
Counted Count(int from, int to, float duration, float seconds)
{
    Engine::World world;
    Engine::World::Scope scope(world);
    Engine::GameObject& go = world.CreateGameObject("Gears");
    Engine::UI::Text* text = go.AddComponent<Engine::UI::Text>();
    UI::NumberDisplay* display = go.AddComponent<UI::NumberDisplay>();
    Counted counted;
    display->SetTargetValue(from, to, duration, [&] { ++counted.callbacks; });
    // Read before any frame has run, so SetTargetValue itself must already have written the first
    // text.
    counted.shown.push_back(text->text());
    // The sum of steps stays exact, so 3 s are 192 frames and no extra frame slips in through
    // rounding.
    for (float t = 0; t < seconds; t += kStep)
    {
        world.RunFrames(1, kStep);
        // Only changes are kept; frames between two updates add nothing.
        if (text->text() != counted.shown.back())
            counted.shown.push_back(text->text());
    }
    return counted;
}
} // namespace

TEST(NumberDisplay, CountsInEighthsOfASecondAndCallsBackOnce)
{
    // 1.5 s hold twelve steps of 0.125 s, and with the start text that makes 13 entries. Entry 6
    // is at 0.75 s, half way, hence 50.
    Counted c = Count(0, 100, 1.5f, 3.0f);
    ASSERT_EQ(c.shown.size(), 13u) << "the start and 12 updates";
    EXPECT_EQ(c.shown[0], "0");
    EXPECT_EQ(c.shown[6], "50");
    EXPECT_EQ(c.shown[12], "100");
    EXPECT_EQ(c.callbacks, 1);

    struct Case
    {
        int from, to;
        float duration;
    };
    // Nothing to count: the target at once and one callback.
    for (Case k : {Case{40, 40, 1.5f}, Case{0, 100, 0.0f}, Case{0, 100, -1.0f}})
    {
        // Equal ends, a zero duration and a negative one each have to finish without dividing the
        // way into steps, and still call back.
        Counted n = Count(k.from, k.to, k.duration, 1.0f);
        EXPECT_EQ(n.shown.back(), std::to_string(k.to)) << k.from << "->" << k.to << " in " << k.duration;
        EXPECT_EQ(n.callbacks, 1) << k.from << "->" << k.to << " in " << k.duration;
    }
    // A duration that is no multiple of the step still ends on the target.
    Counted odd = Count(10, 0, 0.3f, 1.0f);
    // 0.3 s is 2.4 steps, so the update at 0.375 s lies past the end and must stop at 0 instead of
    // running below it. This case also counts downwards.
    EXPECT_EQ(odd.shown.back(), "0");
    EXPECT_EQ(odd.callbacks, 1);
}

TEST(EndGameCountDown, ShowsWholeSecondsAndCallsBackAtZero)
{
    Engine::World world;
    Engine::World::Scope scope(world);
    Engine::GameObject& go = world.CreateGameObject("CountDown");
    Engine::UI::Text* text = go.AddComponent<Engine::UI::Text>();
    UI::EndGameCountDown* countDown = go.AddComponent<UI::EndGameCountDown>();
    // Adding the component is enough to hide its object.
    EXPECT_FALSE(go.activeSelf()) << "hidden until started";
    int calls = 0;
    countDown->StartCountDown(3, [&] { ++calls; });
    // The time left is rounded up: 2.75 s still reads 3. Steps of 0.25 s are exact in binary, so
    // the sums below are too.
    world.RunFrames(1, 0.25f);
    EXPECT_EQ(text->text(), "3");
    // 1.25 s have passed and 1.75 s are left, which reads 2.
    world.RunFor(1.0f, 0.25f);
    EXPECT_EQ(text->text(), "2");
    // 2.75 s have passed, a quarter of a second short of the end.
    world.RunFor(1.5f, 0.25f);
    EXPECT_EQ(calls, 0);
    world.RunFor(0.5f, 0.25f);
    EXPECT_EQ(calls, 1);
    // A further second shows that the callback does not repeat.
    world.RunFor(1.0f, 0.25f);
    EXPECT_EQ(calls, 1);
}

namespace
{
// A hosted free-for-all of four, already in play when a test begins. Tanks are numbered in lobby
// order, so Ann, the local player, is 0 and Dan is 3.
class FreeForAllScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Host.StartLobby({"Ann", "Bea", "Cid", "Dan"}, "ffa");
        m_Host.StartMatch("Dunes");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a match
        // that never began.
        ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }));
    }
    HostMatch m_Host;
};

// The filled rows in board order, with empty references left out, so index 0 is the leader. The
// pointers are borrowed from the board and end with it.
std::vector<UI::LeaderboardUIElement*> Rows(const UI::LeaderboardUI& board)
{
    std::vector<UI::LeaderboardUIElement*> rows;
    for (const auto& row : board.rows())
        if (row)
            rows.push_back(row.Get());
    return rows;
}
} // namespace

TEST_F(FreeForAllScreens, AKillFeedsTheNotificationsAndTheVictimSeesTheStandings)
{
    UI::InGameNotificationManager* feed = UI::InGameNotificationManager::s_Instance();
    UI::InGameLeaderboardModal* standings = UI::InGameLeaderboardModal::s_Instance();
    ASSERT_TRUE(feed && standings);
    EXPECT_FALSE(standings->gameObject().activeSelf());
    m_Host.Kill(1, m_Host.Tank(0)); // Bea destroys the local player's tank
    m_Host.RunFrames(2);
    ASSERT_EQ(feed->transform().childCount(), 1);
    // Only the two names are looked for, which leaves the wording of the line free.
    const std::string line =
        feed->transform().GetChild(0).gameObject().GetComponentInChildren<Engine::UI::Text>()->text();
    EXPECT_NE(line.find("Bea"), std::string::npos) << line;
    EXPECT_NE(line.find("Ann"), std::string::npos) << line;

    // The standings need not open at once, so they are polled for up to 2 s.
    ASSERT_TRUE(m_Host.RunUntil([&] { return standings->gameObject().activeSelf(); }, 2));
    EXPECT_EQ(standings->m_Heading->text(), "YOU DIED!");
    // One kill puts Bea on top. The other three rows are counted, but their order is left open.
    std::vector<UI::LeaderboardUIElement*> rows = Rows(*standings->m_Leaderboard);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->m_Description->text(), "Bea");
    EXPECT_EQ(rows[0]->m_Score->text(), "1");
    EXPECT_EQ(rows[0]->m_Badge->color(), m_Host.Tank(1).playerColor());
    ASSERT_TRUE(m_Host.RunUntil([&] { return !standings->gameObject().activeSelf(); }, 6))
        << "hidden again when the tank comes back";
    EXPECT_EQ(feed->transform().childCount(), 0) << "a line lasts 3 s";
}

TEST_F(FreeForAllScreens, RankThreeCountsItsAwardAfterTwoSecondsAndTheHostLeavesAfterTen)
{
    // The working copy was made from the template at match start; the limit is lowered on it.
    dynamic_cast<Rules::FreeForAll&>(*m_Host.Match().rulesProcessor()).m_KillLimit = 2;
    // Dan -1, Cid 1, Bea 1; then Bea 2 ends it: Bea, Cid, Ann, Dan, so Ann, the local player, is third.
    m_Host.Kill(3, m_Host.Tank(3));
    m_Host.Kill(2, m_Host.Tank(0));
    m_Host.Kill(1, m_Host.Tank(2));
    // Dan dies again below, so he has to be back in play first.
    ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Tank(3).health()->isAlive(); }, 8));
    // Read before the deciding kill, because the award is paid when the match ends.
    const int gearsBefore = Data::PlayerDataManager::s_Instance()->currency();
    // Bea's second kill reaches the lowered limit. The final scores are 2, 1, 0 and -1, so no tie
    // blurs the order.
    m_Host.Kill(1, m_Host.Tank(3));
    ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().endGameModal()->activeSelf(); }, 3));
    m_Host.RunFrames(1);
    UI::InGameNotificationManager* feed = UI::InGameNotificationManager::s_Instance();
    EXPECT_EQ(feed->transform().childCount(), 0) << "the kill feed would draw over the result";
    // A null result means the feed refused the line.
    EXPECT_EQ(feed->Notify("late kill"), nullptr);
    // The argument true includes inactive objects; without it the hidden button would not be
    // found.
    const std::vector<UI::PauseButton*> pauseButtons =
        m_Host.world().FindObjectsOfType<UI::PauseButton>(true);
    ASSERT_EQ(pauseButtons.size(), 1u);
    EXPECT_FALSE(pauseButtons[0]->gameObject().activeInHierarchy()) << "no pausing over the result";

    auto& screen = *m_Host.Match().endGameModal()->GetComponent<UI::MultiplayerEndGameModal>();
    std::vector<UI::LeaderboardUIElement*> rows = Rows(*screen.m_Leaderboard);
    ASSERT_EQ(rows.size(), 4u);
    const char* order[] = {"Bea", "Cid", "Ann", "Dan"};
    // The tank index for each name in the order above: Bea joined second, so she is tank 1, and
    // Ann is 0.
    const int tanks[] = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rows[i]->m_Description->text(), order[i]);
        EXPECT_EQ(rows[i]->m_Badge->color(), m_Host.Tank(tanks[i]).playerColor()) << order[i];
    }
    EXPECT_EQ(m_Host.Tank(0).rank(), 3);
    EXPECT_EQ(screen.m_AwardText->text(), "You ranked 3rd");
    EXPECT_EQ(screen.m_AwardAmountText->text(), "25");
    EXPECT_TRUE(screen.m_RewardParent->activeSelf());
    // The screen keeps the balance from before the award, which is where its count starts.
    EXPECT_EQ(screen.totalCurrency(), gearsBefore);
    Engine::UI::Text* gears = screen.m_CurrencyDisplay->gameObject().GetComponent<Engine::UI::Text>();
    EXPECT_EQ(gears->text(), std::to_string(gearsBefore));
    m_Host.RunFor(1.9f);
    EXPECT_EQ(gears->text(), std::to_string(gearsBefore)) << "the count starts after 2 s";
    // 3.6 s after the screen opened: the 2 s wait and the count itself are both over.
    m_Host.RunFor(1.7f);
    EXPECT_EQ(gears->text(), std::to_string(gearsBefore + 25));
    EXPECT_GT(screen.m_CurrencyDisplay->ticksPlayed(), 0) << "the count ticks as it runs";
    // The profile is checked only from below, while the number on the screen has to be exact.
    EXPECT_GE(Data::PlayerDataManager::s_Instance()->currency(), gearsBefore + 25) << "paid into the profile";

    EXPECT_EQ(m_Host.world().activeSceneName(), "Dunes");
    // With 3.6 s already gone, 7.5 s more reach 11.1 s, which covers the ten seconds with some
    // room.
    ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.world().activeSceneName() == "LobbyScene"; }, 7.5f))
        << "the host leaves 10 s after the screen appeared";
}
