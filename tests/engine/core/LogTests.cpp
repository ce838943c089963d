/*
 * Stresses a log capture from two threads: one writes warnings while the other keeps counting and
 * reading them. The count may never drop during the race and must be complete after the join.
 */
#include "core/Log.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Engine;

// Services log from their own threads while a test reads what was captured.
TEST(LogCaptureTest, ReadsWhileAnotherThreadWrites)
{
    // Created before the writer starts, so that no line is missed.
    LogCapture capture;
    constexpr int kLines = 5000;
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            for (int i = 0; i < kLines; ++i)
                Log::Warning(i % 2 ? "odd" : "even");
            done = true;
        });
    size_t seen = 0;
    // The writer may finish before the first pass, so the exact count is checked after the join.
    while (!done)
    {
        size_t now = capture.Count(LogLevel::Warning);
        EXPECT_GE(now, seen) << "lines are only added";
        seen = now;
        (void)capture.Contains("odd");
        (void)capture.Lines().size();
    }
    writer.join();
    EXPECT_EQ(capture.Count(LogLevel::Warning), static_cast<size_t>(kLines));
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
}
