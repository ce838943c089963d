// Kill announcements: the default patterns, authored ones, and names that look like placeholders.
#include "match/rules/DeathNotePhrases.h"
#include "match/utilities/StringBuilding.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
using Vostrel::Rules::_deathNotePhrases;
using Vostrel::Utilities::StringBuilding::GetColorisedPlayerName;

// Different colours for the two players make a swapped name or colour show up in the expected
// lines.
const Engine::Color kRed{1, 0, 0, 1};
const Engine::Color kBlue{0, 0, 1, 1};

TEST(KillPhrases, PatternsFillEveryPlaceholderWithAColouredName)
{
    // Expected names come from the same helper the game offers, so these cases check where names
    // are placed and not how the colour tag is spelt.
    const std::string ann = GetColorisedPlayerName("Ann", kRed);
    const std::string bea = GetColorisedPlayerName("Bea", kBlue);
    const struct
    {
        const char* name;
        std::vector<std::string> destroy, kamikaze;
        std::string destroyer, killLine, suicideLine;
    } cases[] = {
        {"empty lists take the defaults", {}, {}, "Ann", ann + " destroyed " + bea, ann + " committed kamikaze"},
        {"no placeholder is sent unchanged", {"Boom!"}, {"Oops."}, "Ann", "Boom!", "Oops."},
        {"a placeholder twice is filled twice",
         {"[victim] met [destroyer], and [destroyer] won"},
         {"[victim] vs [victim]"},
         "Ann",
         bea + " met " + ann + ", and " + ann + " won",
         ann + " vs " + ann},
        {"a destroyer called [victim] keeps the name",
         {},
         {},
         "[victim]",
         GetColorisedPlayerName("[victim]", kRed) + " destroyed " + bea,
         GetColorisedPlayerName("[victim]", kRed) + " committed kamikaze"},
        {"an unknown bracket stays", {"[boss] [destroyer]"}, {"[victim]!"}, "Ann", "[boss] " + ann, ann + "!"},
    };
    for (const auto& c : cases)
    {
        // Adds the case name to a failure message, since all cases share the same two
        // expectations.
        SCOPED_TRACE(c.name);
        _deathNotePhrases phrases;
        // Both lists are assigned even when empty, because an empty list is what selects the
        // built-in pattern.
        phrases.m_DestroyPhrases = c.destroy;
        phrases.m_KamikazePhrases = c.kamikaze;
        EXPECT_EQ(phrases._getRandomDeathPhrase(c.destroyer, kRed, "Bea", kBlue), c.killLine);
        // A kamikaze has one player, so [victim] in such a pattern takes the destroyer's name:
        // "[victim] vs [victim]" gives Ann on both sides.
        EXPECT_EQ(phrases._getRandomKamikazePhrase(c.destroyer, kRed), c.suicideLine);
    }
}

// The pick is random, so the test draws often and collects the distinct results. With even odds
// among three patterns, one given pattern would be missed in 200 draws with a chance of (2/3)^200,
// roughly 6e-36.
TEST(KillPhrases, EveryAuthoredPatternIsPicked)
{
    _deathNotePhrases phrases;
    phrases.m_DestroyPhrases = {"a", "b", "c"};
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(phrases._getRandomDeathPhrase("Ann", kRed, "Bea", kBlue));
    // Comparing whole sets also fails on a line that is not in the list, such as a default pattern
    // slipping in.
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}
} // namespace
