// The real game in a real (offscreen) window, driven by a UI script; its screenshots are checked
// for what a player must see.
#include "game/support/Briefing.h"
#include "render/ImageFile.h"
#include "support/ImageShare.h"
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace
{
// What one finished run of the game leaves behind: its exit code and everything it printed, which
// the tests show when the code is not 0.
struct GameRun
{
    // Stays -1 when the build folder is not set or the pipe cannot be opened, so a run that never
    // started cannot pass for an exit code of 0.
    int status = -1;
    std::string output;
};

// Starts the game as a child process and returns only after it has ended, so screenshots and saved
// settings are complete when the caller reads them.
GameRun RunGame(const std::string& arguments)
{
    const char* build = std::getenv("VOSTREL_BUILD_DIR");
    GameRun run;
    if (!build)
        return run;
    // popen passes the line to a shell, which splits the arguments at spaces. Only standard output
    // goes into the pipe, so the error stream is joined to it.
    const std::string command = std::string(build) + "/apps/vostrel/vostrel " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    // fgets stores at most 511 characters and a closing zero; a longer line arrives in pieces that
    // are joined again in output.
    std::array<char, 512> buffer{};
    // Reads until the game closes its end. Without this a full pipe would block the game, and
    // pclose would wait for it.
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        run.output += buffer.data();
    const int status = pclose(pipe);
    // The raw status packs the exit code with other bits, so it has to be unpacked. A game ended
    // by a signal has no exit code and counts as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

using Engine::Testing::Share;

// These tests read the first three bytes of a pixel as red, green and blue. The low limit on blue
// keeps white out: 255, 200, 50 passes and 255, 255, 255 does not.
bool Gold(const uint8_t* p)
{
    return p[0] > 200 && p[1] > 160 && p[2] < 90;
}
bool White(const uint8_t* p)
{
    return p[0] > 220 && p[1] > 220 && p[2] > 220;
}
// Times 255 the colour gives 22.95, 71.4 and 86.7, rounded to 23, 71 and 87. Each channel may be
// up to 7 away.
bool Teal(const uint8_t* p)
{
    // The home panel's colour, (0.09, 0.28, 0.34).
    return std::abs(p[0] - 23) < 8 && std::abs(p[1] - 71) < 8 && std::abs(p[2] - 87) < 8;
}
bool Green(const uint8_t* p)
{
    return p[1] > 170 && p[0] < 120 && p[2] < 120;
}
// All three channels must be low, so a strong single colour is not taken for dark.
bool Dark(const uint8_t* p)
{
    return p[0] < 60 && p[1] < 60 && p[2] < 70;
}
} // namespace

TEST(PlayThroughWindow, SplashMenuLevelSelectAndTheLevelOnScreen)
{
    // One temporary folder holds the script, the screenshots and the game's data.
    Engine::Testing::TempDir dir;
    const std::string shots = dir.path().string();
    // Each screenshot is taken after a wait for its screen to settle, apart from loading.png,
    // which is meant to catch the cover while it is still up.
    dir.Write("play.ui", "wait-for Splash/Content/Title\n"
                         "wait 2.2\n"
                         "screenshot " +
                             shots +
                             "/splash.png\n"
                             "wait 0.1\n"
                             "key escape\n"
                             "wait-for Menu/Panels/Home/Buttons/SinglePlayer\n"
                             "wait 0.8\n"
                             "screenshot " +
                             shots +
                             "/home.png\n"
                             "wait 0.1\n"
                             "press Menu/Panels/Home/Buttons/SinglePlayer\n"
                             "wait 0.3\n"
                             "screenshot " +
                             shots +
                             "/level.png\n"
                             "wait 0.1\n"
                             "press Menu/Panels/SinglePlayer/Next\n"
                             "wait 0.3\n"
                             "screenshot " +
                             shots +
                             "/locked.png\n"
                             "wait 0.1\n"
                             "press Menu/Panels/SinglePlayer/Previous\n"
                             "press Menu/Panels/SinglePlayer/Card/Start\n"
                             // The level's first frame, drawn while the cover lifts.
                             "wait-for GameManager 10\n"
                             "screenshot " +
                             shots +
                             "/loading.png\n"
                             "wait-for " +
                             VostrelTest::BRIEFING_START + " 10\nwait 1\nscreenshot " + shots +
                             "/briefing.png\n" + VostrelTest::PRESS_BRIEFING_START +
                             "wait-for Tank(Clone) 10\n"
                             "wait 1\n"
                             "screenshot " +
                             shots +
                             "/arena.png\n"
                             "wait 0.1\n");
    // The data folder is new, so no progress is saved in it, and the second level is still locked
    // when its picture is taken.
    const GameRun run =
        RunGame("--window 1280x720 --port 0 --data-dir " + shots + "/data --ui-script " + shots + "/play.ui");
    // Stops here on a failed run, as its screenshots may not exist.
    ASSERT_EQ(run.status, 0) << run.output;

    using Engine::Render::ReadPng;
    const auto splash = ReadPng(dir.path() / "splash.png");
    // The boxes below are given in pixels of a 1280 by 720 window, so the size is checked first.
    ASSERT_EQ(splash.width, 1280);
    // The four numbers are the left, top, right and bottom of a box; the result is the part of its
    // pixels that pass the colour test, here more than a fifth.
    EXPECT_GT(Share(splash, 380, 60, 900, 150, Gold), 0.2f) << "the splash title";

    const auto home = ReadPng(dir.path() / "home.png");
    EXPECT_GT(Share(home, 100, 300, 400, 600, Teal), 0.9f) << "the home panel's colour";

    const auto level = ReadPng(dir.path() / "level.png");
    // The same box is measured again on the locked level: under 0.1 dark here and over 0.8 there,
    // so the difference is the overlay and not a dark picture.
    EXPECT_LT(Share(level, 240, 220, 320, 300, Dark), 0.1f) << "an open level shows its picture";
    EXPECT_GT(Share(level, 640, 215, 970, 255, White), 0.08f) << "the level name";

    const auto locked = ReadPng(dir.path() / "locked.png");
    EXPECT_GT(Share(locked, 240, 220, 320, 300, Dark), 0.8f) << "the lock overlay over the picture";
    EXPECT_GT(Share(locked, 370, 300, 470, 410, White), 0.15f) << "the lock icon";

    const auto loading = ReadPng(dir.path() / "loading.png");
    // This box is read in three screenshots: over 0.9 dark under the cover, less than that at the
    // briefing and under 0.2 in the arena.
    EXPECT_GT(Share(loading, 400, 450, 900, 600, Dark), 0.9f) << "the level loads behind the cover";
    EXPECT_GT(Share(loading, 490, 325, 790, 375, Gold), 0.15f) << "the cover's LOADING...";

    const auto briefing = ReadPng(dir.path() / "briefing.png");
    EXPECT_GT(Share(briefing, 540, 110, 740, 160, Gold), 0.12f) << "the briefing's level name";
    EXPECT_LT(Share(briefing, 400, 450, 900, 600, Dark), 0.9f) << "the briefing, not the cover";

    const auto arena = ReadPng(dir.path() / "arena.png");
    // The box that was over 0.9 teal on the home screen.
    EXPECT_LT(Share(arena, 100, 300, 400, 600, Teal), 0.5f) << "the arena, not the menu";
    EXPECT_LT(Share(arena, 400, 450, 900, 600, Dark), 0.2f) << "the cover has lifted";
    EXPECT_GT(Share(arena, 80, 32, 370, 56, Green), 0.6f) << "the HUD's health bar";
}

// Two runs of the game on one data folder: what the first confirmed, the second shows.
TEST(SettingsAcrossRuns, ConfirmedVolumesSurviveARestartAndCancelledOnesDoNot)
{
    Engine::Testing::TempDir dir;
    const std::string root = dir.path().string();
    // Both scripts begin with these steps. The wait lets the cover fade, so that the button can be
    // pressed.
    const std::string open = "wait-for Menu/Panels/Home/Buttons/Settings\n"
                             "wait 0.6\n"
                             "press Menu/Panels/Home/Buttons/Settings\n";
    // The first run sets Music from 1 to 0.5 by pressing its slider and confirms with Ok. It then
    // changes Effects the same way but leaves with Back, which must drop the change.
    dir.Write("first.ui", open + "expect-value Menu/Settings/Card/Music/Slider 1\n"
                                 "press Menu/Settings/Card/Music/Slider\n"
                                 "press Menu/Settings/Card/Ok\n"
                                 "press Menu/Panels/Home/Buttons/Settings\n"
                                 "press Menu/Settings/Card/Effects/Slider\n"
                                 "press Menu/Settings/Card/Back\n"
                                 "wait 0.1\n");
    // A new process reads the settings: Music holds the confirmed 0.5, Effects is still 1, and
    // Master, which was not touched, is 1 as well.
    dir.Write("second.ui", open + "expect-value Menu/Settings/Card/Music/Slider 0.5\n"
                                  "expect-value Menu/Settings/Card/Effects/Slider 1\n"
                                  "expect-value Menu/Settings/Card/Master/Slider 1\n");
    // Ends with the folder's path, so that each run only adds the name of its script. The data
    // folder is the same for both, which is what makes the second run a restart.
    const std::string common =
        "--headless --scene LobbyScene --port 0 --data-dir " + root + "/data --ui-script " + root;
    const GameRun first = RunGame(common + "/first.ui");
    // If the first run fails, nothing was proved to be saved, so the second is not started.
    ASSERT_EQ(first.status, 0) << first.output;
    const GameRun second = RunGame(common + "/second.ui");
    EXPECT_EQ(second.status, 0) << second.output;
}

namespace
{
// Not the level's sand nor the spawn ring on it: the player's tank, whatever its colour.
bool NotSand(const uint8_t* p)
{
    // A pixel is sand only if all three limits hold. Everything else counts as not sand, shadows
    // and HUD included, so callers choose areas or comparisons that leave those out.
    return !(p[0] > 230 && p[1] > 180 && p[2] < 170);
}

// The mean height on screen (from the top) of the pixels that are sand in `sand` and not in
// `other`: where the tank stands in `other` and not in `sand`.
float MeanHeightOfChange(const Engine::Render::Image& sand, const Engine::Render::Image& other)
{
    // The loops follow the size of sand and read other at the same places, so both images must
    // have the same size.
    double sum = 0;
    int count = 0;
    for (int y = 100; y < sand.height; ++y) // below the HUD
        for (int x = 0; x < sand.width; ++x)
            if (!NotSand(sand.At(x, y)) && NotSand(other.At(x, y)))
            {
                // Heights are added up and divided at the end: changed pixels at 500 and 600 give
                // 550.
                sum += y;
                ++count;
            }
    // Rows start at 100, so a real mean is never below that and -1 can only mean that nothing
    // changed.
    return count ? static_cast<float>(sum / count) : -1;
}
} // namespace

// The script's game pad alone (SDL's virtual controller, plugged into the windowed game) takes
// the player from the title screen to the first level, drives the tank and fires.
TEST(PlayThroughWindow, APadAloneReachesTheFirstLevelDrivesAndFires)
{
    Engine::Testing::TempDir dir;
    const std::string shots = dir.path().string();
    // Each move on the pad is followed by a wait, and expect-selected checks the selection before
    // A is pressed, so a wrong focus fails at that step and not later in the level. The stick goes
    // back to 0 before the second picture, so the tank is no longer being driven in it.
    dir.Write("pad.ui", "wait-for Splash/Content/Title\n"
                        "wait 2.2\n"
                        "pad-button A\n"
                        "wait-for Menu/Panels/Home/Buttons/SinglePlayer 20\n"
                        "wait 0.8\n"
                        "pad-button DPAD_DOWN\n" // the selection appears
                        "wait 0.3\n"
                        "pad-button DPAD_UP\n"
                        "wait 0.3\n"
                        "pad-button DPAD_UP\n"
                        "wait 0.3\n"
                        "expect-selected Menu/Panels/Home/Buttons/SinglePlayer\n"
                        "pad-button A\n"
                        "wait-for Menu/Panels/SinglePlayer 5\n"
                        "wait 1\n"
                        "expect-selected Menu/Panels/SinglePlayer/Card/Start\n"
                        "pad-button A\n"
                        "wait-for " + VostrelTest::BRIEFING_START + " 30\n"
                        "wait 1.2\n" // the cover lifts off the briefing
                        "expect-selected " + VostrelTest::BRIEFING_START + "\n"
                        "pad-button A\n"
                        "wait-for Tank(Clone) 30\n"
                        "wait 4\n" // the round starts
                        "screenshot " +
                            shots +
                            "/parked.png\n"
                            "pad-stick left 0 1\n"
                            "wait 1\n"
                            "pad-stick left 0 0\n"
                            "wait 0.3\n"
                            "screenshot " +
                            shots +
                            "/driven.png\n"
                            // No enemy shoots on this level: a shell is the player's.
                            "pad-trigger right 1\n"
                            "wait 0.6\n"
                            "pad-trigger right 0\n"
                            "wait-for StandardShell(Clone) 3\n");
    // The matchmaker is set to the local machine, so the run does not depend on an outside
    // service.
    const GameRun run = RunGame("--window 1280x720 --port 0 --data-dir " + shots + "/data --ui-script " + shots +
                                "/pad.ui --matchmaker http://127.0.0.1:1");
    ASSERT_EQ(run.status, 0) << run.output;

    // The tank starts on the ring at the bottom centre and drives up the screen.
    using Engine::Render::ReadPng;
    const auto parked = ReadPng(dir.path() / "parked.png");
    const auto driven = ReadPng(dir.path() / "driven.png");
    // The box is 70 by 70 pixels, 4900 in all, and centred on 640, the middle of the window. The
    // 0.2 asked for below is 980 pixels.
    const float onRingBefore = Share(parked, 605, 525, 675, 595, NotSand);
    const float onRingAfter = Share(driven, 605, 525, 675, 595, NotSand);
    // Parked it covers about 0.4 of the box; once, under a loaded run, only 0.24 (not explained
    // yet), so the bar is the tank's presence, not its exact pose.
    EXPECT_GT(onRingBefore, 0.2f) << "the tank waits on its spawn ring";
    // Measured against the first picture and not a fixed share: a tank that covered 0.4 must leave
    // less than 0.2.
    EXPECT_LT(onRingAfter, onRingBefore / 2) << "the stick pushed up drove it off the ring";
    // The order of the arguments picks the place. Sand in driven but not in parked is where the
    // tank stood before; the swapped call gives where it went.
    const float left = MeanHeightOfChange(driven, parked);
    const float reached = MeanHeightOfChange(parked, driven);
    // Rules out the -1 for no change, which would make the comparison below meaningless.
    ASSERT_GT(left, 0);
    ASSERT_GT(reached, 0);
    // Heights count from the top, so further up is a smaller number: from 560 the tank must reach
    // a mean below 520.
    EXPECT_LT(reached, left - 40) << "and up the screen";
}
