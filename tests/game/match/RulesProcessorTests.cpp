/*
 * Checks the rules objects and their helpers without playing a match. Most tests build components
 * in a bare world through the fixture and call them directly; the phrase tests need no world at
 * all. Between them they cover award tables, the link from rules to a game manager, colour
 * providers, kill lines and the score table that a HUD update fills.
 */
#include "match/GameManager.h"
#include "match/rules/DeathNotePhrases.h"
#include "match/rules/FreeForAll.h"
#include "match/rules/PlayerColorProvider.h"
#include "match/rules/RulesProcessor.h"
#include "match/rules/TeamColorProvider.h"
#include "match/rules/TeamDeathmatch.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace Vostrel;

namespace
{
// Supplies a world that owns what the tests create, so nothing is deleted by hand.
class RulesFixture : public Engine::Testing::WorldFixture
{
protected:
    // Puts the component on a new game object of its own. The reference is valid only as long as
    // that object lives in the world.
    template <typename T> T& Make() { return *world().CreateGameObject("Rules").AddComponent<T>(); }
};
} // namespace

// Free-for-all amounts halve per rank with the remainder dropped: 25 gives 12, and 12 gives 6. The
// team amounts equal 100 divided by 1, 4, 7, 10 and 13 in whole numbers, so rank 3 gets 14. The
// team texts end in a space, which is part of the expected value.
TEST_F(RulesFixture, AwardTextsAndAmountsByRank)
{
    struct Case
    {
        int rank;
        const char* text;
        int amount;
        const char* teamText;
        int teamAmount;
    };
    auto& ffa = Make<Rules::FreeForAll>();
    auto& tdm = Make<Rules::TeamDeathmatch>();
    for (Case c : {Case{1, "You ranked 1st", 100, "Your team won ", 100},
                   Case{2, "You ranked 2nd", 50, "Your team lost ", 25},
                   Case{3, "You ranked 3rd", 25, "Your team lost ", 14},
                   Case{4, "You ranked 4th", 12, "Your team lost ", 10},
                   Case{5, "You ranked 5th", 6, "Your team lost ", 7}})
    {
        EXPECT_EQ(ffa.GetAwardText(c.rank), c.text);
        EXPECT_EQ(ffa.GetAwardAmount(c.rank), c.amount) << c.rank;
        EXPECT_EQ(tdm.GetAwardText(c.rank), c.teamText);
        EXPECT_EQ(tdm.GetAwardAmount(c.rank), c.teamAmount) << c.rank;
    }
}

TEST_F(RulesFixture, ATemplateKeepsItsManagerUntilThatManagerIsDestroyed)
{
    auto& rules = Make<Rules::FreeForAll>();
    GameManager* first = world().CreateGameObject("Match1").AddComponent<GameManager>();
    GameManager* second = world().CreateGameObject("Match2").AddComponent<GameManager>();
    rules.SetGameManager(first);
    // A second manager is ignored while the first is alive, so the call order decides which one is
    // kept.
    rules.SetGameManager(second);
    EXPECT_EQ(rules.gameManager(), first);
    world().Destroy(first->gameObject());
    // A frame runs after the destruction before the link is read. It must then read as null, which
    // is also what lets the second manager be accepted.
    RunFrames(1);
    EXPECT_EQ(rules.gameManager(), nullptr);
    rules.SetGameManager(second);
    EXPECT_EQ(rules.gameManager(), second);
}

TEST_F(RulesFixture, ColourProvidersAreMadeOnceAndTeamsGetTheirOwn)
{
    auto& ffa = Make<Rules::FreeForAll>();
    // Compares addresses, not contents: a provider made anew per call would lose track of the
    // colours it had handed out.
    EXPECT_EQ(&ffa.GetColorProvider(), &ffa.GetColorProvider());
    auto& tdm = Make<Rules::TeamDeathmatch>();
    EXPECT_NE(dynamic_cast<UI::TeamColorProvider*>(&tdm.GetColorProvider()), nullptr);
    EXPECT_NE(dynamic_cast<UI::PlayerColorProvider*>(&ffa.GetColorProvider()), nullptr);
}

TEST(KillPhrases, PatternsAreFilledWithColourTaggedNames)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> destroy, kamikaze;
        std::string destroyer, victim;
        std::string expectedKill, expectedSuicide;
    };
    // The tags are written out literally, which pins their format: pure red becomes #FF0000 and
    // pure blue #0000FF, six hex digits without alpha.
    const std::string ann = "<color=#FF0000>Ann</color>", bea = "<color=#0000FF>Bea</color>";
    for (const Case& c : std::vector<Case>{
             {"empty lists use the defaults",
              {},
              {},
              "Ann",
              "Bea",
              ann + " destroyed " + bea,
              ann + " committed kamikaze"},
             {"no placeholder is sent unchanged", {"Boom!"}, {"Oops"}, "Ann", "Bea", "Boom!", "Oops"},
             {"a placeholder twice",
              {"[victim], [victim]! [destroyer] got you"},
              {"[victim]? [victim]!"},
              "Ann",
              "Bea",
              bea + ", " + bea + "! " + ann + " got you",
              ann + "? " + ann + "!"},
         })
    {
        // A new phrase object per case keeps the pattern lists of one case out of the next. Each
        // list holds at most one pattern, so the random pick has a single possible outcome.
        Rules::_deathNotePhrases phrases;
        phrases.m_DestroyPhrases = c.destroy;
        phrases.m_KamikazePhrases = c.kamikaze;
        EXPECT_EQ(
            phrases._getRandomDeathPhrase(c.destroyer, Engine::Color::red, c.victim, Engine::Color::blue),
            c.expectedKill)
            << c.name;
        // Only the destroyer is passed in, so [victim] in a kamikaze pattern is filled with that
        // same name.
        EXPECT_EQ(phrases._getRandomKamikazePhrase(c.destroyer, Engine::Color::red), c.expectedSuicide)
            << c.name;
    }
}

TEST(KillPhrases, TheDestroyerIsFilledInFirst)
{
    Rules::_deathNotePhrases phrases;
    std::string line =
        phrases._getRandomDeathPhrase("x[victim]", Engine::Color::red, "Bea", Engine::Color::blue);
    EXPECT_EQ(line,
              "<color=#FF0000>x<color=#0000FF>Bea</color></color> destroyed <color=#0000FF>Bea</color>");
}

// Colours and scores are paired by position, so arrays of unequal length are refused as a whole.
TEST_F(RulesFixture, ScoreArraysOfDifferentLengthsAreRefused)
{
    GameManager* match = world().CreateGameObject("Match").AddComponent<GameManager>();
    match->RpcUpdateHudScore({Engine::Color::red, Engine::Color::blue}, {3, 1});
    // Capturing starts after the valid update, so the warning must come from the mismatched one.
    Engine::LogCapture log;
    // One colour with two scores: even the first pair, red with 7, is not applied, and red stays
    // at 3.
    match->RpcUpdateHudScore({Engine::Color::red}, {7, 9});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Score arrays different size"));
    // Find returns a pointer that is null for an unknown colour, so it is asserted before the
    // lines below dereference it.
    ASSERT_NE(match->colorScoreDictionary().Find(Engine::Color::red), nullptr);
    EXPECT_EQ(*match->colorScoreDictionary().Find(Engine::Color::red), 3);
    // A valid update after the refused one shows that the table still accepts scores. It names red
    // only, and blue keeps its 1.
    match->RpcUpdateHudScore({Engine::Color::red}, {4});
    EXPECT_EQ(*match->colorScoreDictionary().Find(Engine::Color::red), 4) << "a newer score overwrites";
    EXPECT_EQ(*match->colorScoreDictionary().Find(Engine::Color::blue), 1) << "and nothing is ever removed";
}
