/*
 * Checks the parsing of the system memory total and the process-wide graphics memory figure.
 */
#include "app/Memory.h"

#include <gtest/gtest.h>

using namespace Engine::App;

TEST(Memory, ParsesMemTotal)
{
    struct Case
    {
        const char* text;
        int megabytes;
    };
    // Kilobytes are divided by 1024 and rounded down: 16337212 / 1024 is 15954.3, giving 15954. A
    // missing, non-numeric or merely similar label gives 0.
    const Case cases[] = {
        {"MemTotal:       16337212 kB\nMemFree:         1234 kB\n", 15954},
        {"MemFree:    1 kB\nMemTotal: 524288 kB\n", 512},
        {"MemFree: 1 kB\n", 0},
        {"MemTotal: lots\n", 0},
        {"XMemTotal: 524288 kB\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMemTotalMB(c.text), c.megabytes);
    }
}

TEST(Memory, ReportsThisMachineAndTheRenderersFigure)
{
    EXPECT_GT(SystemMemoryMB(), 64);
    EXPECT_EQ(GraphicsMemoryMB(), 0); // unknown until the renderer says
    SetGraphicsMemoryMB(2048);
    EXPECT_EQ(GraphicsMemoryMB(), 2048);
    // A negative figure is stored as 0, the same as unknown.
    SetGraphicsMemoryMB(-5);
    EXPECT_EQ(GraphicsMemoryMB(), 0);
}
