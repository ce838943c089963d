// The build-time sound generator as a command-line tool.
#include "audio/WavFile.h"
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
// The status is the tool's exit code, or -1 when the pipe could not be opened or the process did
// not exit normally. The output holds stdout and stderr together, in the order they arrived.
struct ToolRun
{
    int status;
    std::string output;
};

// Runs through a shell, which splits args at spaces, so a path placed in args must not contain
// any.
ToolRun Soundgen(const std::string& args)
{
    const std::string command = std::string(SOUNDGEN_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, "cannot start " + command};
    std::string output;
    std::array<char, 256> buffer;
    // A line longer than 255 characters arrives in pieces that join up again here. Reading to the
    // end before pclose keeps the tool from blocking on a full pipe.
    while (fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, and the code inside it is only valid after
    // a normal exit.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Bytes(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(SoundgenTool, HelpAndBadArgumentsAnswerClearly)
{
    ToolRun help = Soundgen("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--out DIR"), std::string::npos);

    const struct
    {
        const char* args;
        const char* says;
    } bad[] = {
        {"", "--out DIR"},
        {"--out", "needs a value"},
        {"--frobnicate", "unknown argument '--frobnicate'"},
        {"--out /tmp/x --only NoSuchSound", "no clip named 'NoSuchSound'"},
    };
    for (const auto& b : bad)
    {
        ToolRun r = Soundgen(b.args);
        EXPECT_EQ(r.status, 2) << b.args;
        EXPECT_NE(r.output.find(b.says), std::string::npos) << b.args << ": " << r.output;
    }
}

TEST(SoundgenTool, WritesTheSameClipEveryTimeAndOnlyWhatIsAsked)
{
    Engine::Testing::TempDir a, b;
    // The two runs differ in --quiet and --assets, and neither may change the sound data.
    ASSERT_EQ(Soundgen("--quiet --only Coin --out " + a.path().string()).status, 0);
    ASSERT_EQ(Soundgen("--only Coin --out " + b.path().string() + " --assets " + b.path().string()).status,
              0);
    // Without --assets there is no Coin.json beside the clip, so the folder holds one entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.path()), {}), 1);
    EXPECT_EQ(Bytes(a.path() / "Coin.wav"), Bytes(b.path() / "Coin.wav"));
    EXPECT_NEAR(Engine::Audio::ReadWav(a.path() / "Coin.wav").length(), 0.45, 1e-4);
    EXPECT_EQ(Bytes(b.path() / "Coin.json"), "{\"type\": \"AudioClip\", \"m_Sound\": \"Coin\"}\n");
}

TEST(SoundgenTool, UnwritableFolderIsReported)
{
    Engine::Testing::TempDir dir;
    // A regular file stands where a parent folder is needed, so creating the folder fails even for
    // a user who may write anywhere.
    const auto blocker = dir.Write("file", "not a folder");
    ToolRun r = Soundgen("--only UIClick --out " + (blocker / "sounds").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("writable"), std::string::npos) << r.output;
}
