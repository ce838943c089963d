/*
 * Checks which addresses may be opened and how the opener program is started. The fixture swaps
 * the opener for a shell script that records its arguments in a file, so a test can see exactly
 * what the program received. The script runs as a separate process, so tests wait for its file to
 * appear before reading it.
 */
#include "TempDir.h"
#include "app/Files.h"
#include "app/Url.h"
#include "core/Log.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace Engine;
using namespace Engine::App;

TEST(Url, OnlyHttpAndHttpsAddressesAreOpenable)
{
    struct Case
    {
        const char* url;
        bool openable;
    };
    // Scheme matching ignores case. A host is required, and spaces, line breaks or anything before
    // the scheme cause a refusal.
    const Case cases[] = {
        {"https://example.com/app?id=1", true},
        {"HTTP://example.com", true},
        {"http://127.0.0.1:8080/x;y$(z)'q'", true}, // odd but legal; it never meets a shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm", false},
        {"-https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable);
    }
}

class OpenUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records its argument count and arguments, one per line.
        m_Script = m_Dir.path() / "opener";
        m_Output = m_Dir.path() / "opened";
        // A descriptor the game holds open (a socket, a file) must not reach the opener.
        m_HeldFd = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
        // $$ is the script's own process id, so this looks for the held descriptor among the
        // script's open ones. An extra "inherited" line would then break the exact comparison of
        // the output.
        std::string fdCheck = "[ -e /proc/$$/fd/" + std::to_string(m_HeldFd) + " ] && echo inherited; ";
        // The output is written under a .part name and then moved, so a waiting test never reads
        // half of it. Files written this way are not executable, hence the chmod that follows.
        Files::WriteAtomically(m_Script,
                               "#!/bin/sh\n{ " + fdCheck +
                                   "echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                                   m_Output.string() + ".part\" && mv \"" + m_Output.string() + ".part\" \"" +
                                   m_Output.string() + "\"\n");
        ::chmod(m_Script.c_str(), 0700);
        SetUrlOpener(m_Script.string());
    }
    void TearDown() override
    {
        // The opener setting outlives the test, and the script is about to be deleted with its
        // folder.
        SetUrlOpener("xdg-open");
        ::close(m_HeldFd);
    }

    // Polls every 5 ms for up to 10 s, on a steady clock that changes to the system time can't
    // disturb. Returns false on timeout.
    bool WaitForOutput()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (Files::Exists(m_Output))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TempDir m_Dir;
    std::filesystem::path m_Script, m_Output;
    int m_HeldFd = -1;
};

TEST_F(OpenUrlTest, PassesTheUrlAsOneArgumentWithoutAShell)
{
    // Full of characters a shell would act on: separators, expansions, command substitution and
    // both kinds of quote.
    const std::string url = "https://example.com/a;touch${IFS}pwned&b=$(id)|`id`'\"";
    EXPECT_TRUE(OpenUrl(url));
    ASSERT_TRUE(WaitForOutput());
    // One argument, equal to the address byte for byte.
    EXPECT_EQ(Files::ReadAllText(m_Output), "1\n" + url + "\n");
    // A shell would have expanded ${IFS} to whitespace and run touch, creating this file.
    EXPECT_FALSE(Files::Exists(std::filesystem::current_path() / "pwned"));
}

TEST_F(OpenUrlTest, RefusesOtherSchemesWithALogLine)
{
    LogCapture capture;
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "refused to open 'file:///etc/passwd'"));
    EXPECT_FALSE(Files::Exists(m_Output));
}

TEST_F(OpenUrlTest, AMissingOpenerIsReportedNotHidden)
{
    // Passes the address check, so the failure can only come from starting the program, and it
    // must reach the caller as false.
    SetUrlOpener((m_Dir.path() / "no-such-opener").string());
    LogCapture capture;
    EXPECT_FALSE(OpenUrl("https://example.com"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot run"));
}
