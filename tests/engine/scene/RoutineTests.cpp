/*
 * Checks how routines started on a component wait, resume, nest and stop. Runner's coroutines
 * append a word to its log around each wait, and the tests advance the world by seconds or frames
 * and compare the log. The order of words therefore shows the order in which routines resumed.
 */
#include "scene/Behaviour.h"
#include "scene/RoutineScheduler.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace
{
class Runner : public Behaviour
{
public:
    std::vector<std::string> log;

    Routine GameTime(float seconds)
    {
        co_await Wait::Seconds(seconds);
        log.push_back("game");
    }
    Routine Unscaled(float seconds)
    {
        co_await Wait::UnscaledSeconds(seconds);
        log.push_back("unscaled");
    }
    Routine Frames(int n)
    {
        log.push_back("begin");
        co_await Wait::Frames(n);
        log.push_back("frames");
    }
    Routine EndOfFrame()
    {
        co_await Wait::EndOfFrame();
        log.push_back("end-of-frame");
    }
    Routine Child()
    {
        co_await Wait::Frames(2);
        log.push_back("child");
    }
    Routine Parent()
    {
        co_await Child();
        log.push_back("parent");
    }
    Routine Forever()
    {
        for (;;)
        {
            co_await Wait::Frames(1);
            log.push_back("tick");
        }
    }
};

class Routines : public Engine::Testing::WorldFixture
{
protected:
    Runner& runner() { return *m_Runner; }
    void SetUp() override
    {
        // The base set-up comes first, because the next line already uses the world.
        WorldFixture::SetUp();
        m_Runner = world().CreateGameObject("runner").AddComponent<Runner>();
    }

private:
    Runner* m_Runner = nullptr;
};
} // namespace

TEST_F(Routines, GameTimeWaitResumesAfterTheRightTime)
{
    runner().StartRoutine(runner().GameTime(0.5f));
    // 0.45 s is short of the 0.5 s wait; the next 0.1 s brings it to 0.55 s and past it.
    RunFor(0.45f);
    EXPECT_TRUE(runner().log.empty());
    RunFor(0.1f);
    EXPECT_EQ(runner().log, std::vector<std::string>{"game"});
}

TEST_F(Routines, TimeScaleZeroStopsGameTimeButNotUnscaled)
{
    runner().StartRoutine(runner().GameTime(0.2f));
    runner().StartRoutine(runner().Unscaled(0.2f));
    world().clock().timeScale = 0;
    RunFor(1.0f);
    EXPECT_EQ(runner().log, std::vector<std::string>{"unscaled"});
    world().clock().timeScale = 1;
    // None of the earlier second counted as game time, so the full 0.2 s is still due and 0.25 s
    // covers it.
    RunFor(0.25f);
    EXPECT_EQ(runner().log, (std::vector<std::string>{"unscaled", "game"}));
}

TEST_F(Routines, RunsAtOnceThenWaitsFrames)
{
    runner().StartRoutine(runner().Frames(3));
    // The part before the first await runs inside StartRoutine, with no frame in between.
    EXPECT_EQ(runner().log, std::vector<std::string>{"begin"});
    RunFrames(2);
    EXPECT_EQ(runner().log.size(), 1u);
    RunFrames(1);
    EXPECT_EQ(runner().log.back(), "frames");
}

TEST_F(Routines, EndOfFrameAndNestedRoutines)
{
    runner().StartRoutine(runner().EndOfFrame());
    runner().StartRoutine(runner().Parent());
    RunFrames(1);
    EXPECT_EQ(runner().log, std::vector<std::string>{"end-of-frame"});
    RunFrames(1);
    // Child ends in the second frame and Parent goes on in that same frame, with no extra frame
    // for the hand-over.
    EXPECT_EQ(runner().log, (std::vector<std::string>{"end-of-frame", "child", "parent"}));
}

TEST_F(Routines, StoppedByIdAndWithTheirOwner)
{
    RoutineId id = runner().StartRoutine(runner().Forever());
    RunFrames(2);
    EXPECT_EQ(runner().log.size(), 2u);
    runner().StopRoutine(id);
    RunFrames(2);
    EXPECT_EQ(runner().log.size(), 2u);

    runner().StartRoutine(runner().Forever());
    RunFrames(1);
    // The log still holds the two earlier ticks, so the new routine's first tick makes three.
    EXPECT_EQ(runner().log.size(), 3u);
    runner().gameObject().SetActive(false);
    RunFrames(2);
    EXPECT_EQ(runner().log.size(), 3u) << "deactivating the owner stops its routines";

    runner().gameObject().SetActive(true);
    runner().StartRoutine(runner().Forever());
    world().Destroy(runner().gameObject());
    RunFrames(3);
    // The runner is destroyed by now, so the scheduler's count is asked instead of its log.
    EXPECT_EQ(world().routines().count(), 0u);
}
