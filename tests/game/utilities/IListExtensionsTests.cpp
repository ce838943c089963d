/*
 * Checks weighted selection and shuffling of lists, both driven by the shared random generator.
 * Selection tests predict the coming draw from a copy of the generator's state, then demand the
 * exact index or error that belongs to it. Seeding first makes every random outcome repeatable, so
 * the statistical checks give the same counts on each run. Error tests compare the exception type
 * and its full message.
 */
#include "match/utilities/IListExtensions.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace Lists = Vostrel::Extensions::IListExtensions;
using Engine::Random;
using Engine::RandomGenerator;

namespace
{
struct Entry
{
    std::string name;
    int weight;
};

int WeightOf(const Entry& e)
{
    return e.weight;
}

// The r the selection is about to draw: the same draw on a copy of the shared generator.
int NextDraw(int weightSum)
{
    // Works on a copy so that the shared generator does not advance; the selection called next
    // then draws this same number. It holds only while the selection makes a single Range(0,
    // weightSum) draw.
    RandomGenerator copy;
    copy.SetState(Random::GetState());
    return copy.Range(0, weightSum);
}

template <typename Error> void ExpectError(const std::function<void()>& call, const std::string& message)
{
    try
    {
        call();
        // This records a failure without throwing, so the handler below is not entered. An
        // exception of another type passes through and is reported by gtest.
        ADD_FAILURE() << "no error; expected \"" << message << "\"";
    }
    catch (const Error& error)
    {
        EXPECT_EQ(std::string(error.what()), message);
        // Resolved at compile time, so an Error type without ParamName still compiles.
        if constexpr (std::is_same_v<Error, Engine::ArgumentError>)
        {
            EXPECT_EQ(error.ParamName(), "weightSum");
        }
    }
}
} // namespace

TEST(WeightedSelection, EachDrawPicksTheIndexItFallsIn)
{
    // The running sums are 0, 3 and 4, and the pick is the first entry whose sum exceeds r.
    // Putting the zero weight first catches a comparison that also accepts equality, which would
    // pick it for r = 0.
    const std::vector<Entry> entries = {{"never", 0}, {"often", 3}, {"rare", 1}};
    // r = 0, 1, 2 fall in the weight-3 entry; r = 3 in the last one.
    const std::map<int, int> expectedIndexForDraw = {{0, 1}, {1, 1}, {2, 1}, {3, 2}};
    std::set<int> drawsSeen;
    for (uint32_t seed = 0; seed < 64; ++seed)
    {
        Random::Seed(seed);
        const int r = NextDraw(4);
        drawsSeen.insert(r);
        EXPECT_EQ(Lists::WeightedSelectionIndex(entries, 4, WeightOf), expectedIndexForDraw.at(r))
            << "r = " << r;
    }
    // Proves that the 64 seeds reached all four draws, so no row of the table went unchecked.
    EXPECT_EQ(drawsSeen.size(), 4u);

    Random::Seed(1);
    std::map<std::string, int> picks;
    for (int i = 0; i < 4000; ++i)
        ++picks[Lists::WeightedSelection(entries, 4, WeightOf).name];
    EXPECT_EQ(picks.count("never"), 0u);
    // 3 of 4 parts of 4000 picks is 3000. The standard deviation is about 27, so 150 leaves ample
    // room.
    EXPECT_NEAR(picks["often"], 3000, 150);
    EXPECT_NEAR(picks["rare"], 1000, 150);
}

TEST(WeightedSelection, WorksOnAnyIndexableList)
{
    const std::array<int, 3> weights = {0, 0, 5};
    EXPECT_EQ(Lists::WeightedSelectionIndex(weights, 5, [](int w) { return w; }), 2);
    const std::vector<Entry> entries = {{"a", 2}, {"b", 0}};
    // Comparing addresses shows that the result refers to the element inside the list and is not a
    // copy.
    EXPECT_EQ(&Lists::WeightedSelection(entries, 2, WeightOf), &entries[0]);
}

TEST(WeightedSelection, NonPositiveWeightSumFailsBeforeDrawing)
{
    const std::vector<Entry> entries = {{"a", 1}};
    for (const int weightSum : {0, -3})
    {
        Random::Seed(42);
        // An unchanged state proves that the sum was rejected before any number was drawn.
        const RandomGenerator::State before = Random::GetState();
        ExpectError<Engine::ArgumentError>([&]
                                           { Lists::WeightedSelectionIndex(entries, weightSum, WeightOf); },
                                           "WeightSum should be a positive value");
        EXPECT_EQ(Random::GetState(), before) << "drew a number for weightSum " << weightSum;
    }
}

TEST(WeightedSelection, EmptyListFails)
{
    const std::vector<Entry> none;
    // The sum of 3 is valid, so the error can only come from the list being empty.
    ExpectError<Engine::InvalidOperationError>([&] { Lists::WeightedSelectionIndex(none, 3, WeightOf); },
                                               "Cannot perform selection on an empty collection");
}

TEST(WeightedSelection, WeightSumPastTheTrueSumFailsWhenTheDrawFallsBeyond)
{
    const std::vector<Entry> entries = {{"a", 1}, {"b", 1}};
    std::set<int> failingDraws;
    for (uint32_t seed = 0; seed < 64; ++seed)
    {
        Random::Seed(seed);
        const int r = NextDraw(5);
        // Both weights are 1, so draws 0 and 1 equal the index picked. The true sum is 2, and
        // draws 2 to 4 run off the end.
        if (r < 2)
        {
            EXPECT_EQ(Lists::WeightedSelectionIndex(entries, 5, WeightOf), r);
            continue;
        }
        failingDraws.insert(r);
        ExpectError<Engine::ArgumentError>(
            [&] { Lists::WeightedSelectionIndex(entries, 5, WeightOf); },
            "Weighted selection exceeded indexable range. Is your weightSum correct?");
    }
    EXPECT_EQ(failingDraws, (std::set<int>{2, 3, 4}));
}

TEST(Shuffle, ReturnsAPermutationAndLeavesTheSourceAlone)
{
    const std::vector<std::string> source = {"a", "b", "c", "d", "e"};
    Random::Seed(9);
    const std::vector<std::string> shuffled = Lists::Shuffle(source);
    EXPECT_EQ(source, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), source.begin(), source.end()));

    // The same seed must give the same order again.
    Random::Seed(9);
    EXPECT_EQ(Lists::Shuffle(source), shuffled);
    EXPECT_TRUE(Lists::Shuffle(std::vector<int>{}).empty());
}

TEST(Shuffle, EveryOrderIsReachedAboutEqually)
{
    const std::array<int, 3> source = {1, 2, 3};
    Random::Seed(123);
    std::map<std::vector<int>, int> orders;
    for (int i = 0; i < 6000; ++i)
        ++orders[Lists::Shuffle(source)];
    // Three items have 3! = 6 orders. The loop below visits only orders that occurred, so a
    // missing one has to be caught here.
    ASSERT_EQ(orders.size(), 6u);
    // 6000 / 6 is 1000 per order, with a standard deviation of about 29.
    for (const auto& [order, count] : orders)
        EXPECT_NEAR(count, 1000, 120);
}
