/*
 * Raises events whose handlers change the handler list during the call, and events that pass zero
 * and two arguments.
 */
#include "core/Event.h"

#include <gtest/gtest.h>

using Engine::Event;
using Engine::EventHandle;

TEST(Events, HandlerMayRemoveItselfAndOthersWhileRaised)
{
    Event<int> e;
    std::vector<std::string> calls;
    // Declared before Add because the lambda reads both by reference, after the later assignments
    // have filled them.
    EventHandle self = 0, later = 0;
    self = e.Add(
        [&](int v)
        {
            calls.push_back("self" + std::to_string(v));
            e.Remove(self);
            e.Remove(later);
        });
    later = e.Add([&](int) { calls.push_back("later"); });
    e.Add([&](int) { e.Add([&](int) { calls.push_back("added"); }); });
    e(1);
    EXPECT_EQ(calls, std::vector<std::string>{"self1"}) << "removed handlers are skipped, added ones wait";
    calls.clear();
    e(2);
    EXPECT_EQ(calls, std::vector<std::string>{"added"});
}

TEST(Events, ZeroAndTwoArguments)
{
    Event<> none;
    Event<int, std::string> two;
    int hits = 0;
    none.Add([&] { ++hits; });
    two.Add([&](int a, std::string b) { hits += a + static_cast<int>(b.size()); });
    none();
    two(2, "abc");
    // The first raise adds 1 and the second 2 + 3, so 6 in all.
    EXPECT_EQ(hits, 6);
    EXPECT_TRUE(two.HasHandlers());
    two.RemoveAll();
    EXPECT_FALSE(two.HasHandlers());
}
