/*
 * Tests atomic saving against real processes that die or pause in the middle of a save. An
 * AtomicFile collects its content in a hidden temporary file beside the target and replaces the
 * target on Commit(). A later write to the same target clears away temporaries whose writer is
 * dead but must leave those of living writers alone. Forked children play the other writers;
 * waitpid and a pair of pipes fix the order of events, so no test depends on sleeping.
 */
#include "TempDir.h"
#include "app/AtomicFile.h"
#include "app/Files.h"
#include "core/Log.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Engine::Files;

namespace
{
// The temporary files beside `dir`'s files named `name`.
std::vector<std::string> TemporariesOf(const std::filesystem::path& dir, const std::string& name)
{
    std::vector<std::string> found;
    // Comparing rfind at position 0 with 0 means "starts with": for vostrel.sav it accepts names
    // beginning with ".vostrel.sav.tmp-", whatever follows.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("." + name + ".tmp-", 0) == 0)
            found.push_back(e.path().filename().string());
    return found;
}

// A real process that starts saving `file` and is killed before it commits.
void CrashMidSave(const std::filesystem::path& file)
{
    // Forks so that a separate process owns the unfinished save; the parent goes on to reap it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        AtomicFile save(file);
        save.stream() << std::string(4096, 'h');
        // Pushes the 4096 bytes out of the stream's buffer, so the kill leaves a temporary file
        // with content. SIGKILL cannot be caught, so the AtomicFile destructor gets no chance to
        // remove it.
        save.stream().flush();
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // Waits until the child is gone and reaped, so its temporary file has no living owner when the
    // caller goes on.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class AtomicFileTest : public ::testing::Test
{
protected:
    TempDir m_Dir;
    // Built from m_Dir, which therefore has to be declared first.
    std::filesystem::path m_File = m_Dir.path() / "vostrel.sav";
};
} // namespace

TEST_F(AtomicFileTest, TheNextWriteRemovesTemporariesACrashLeftAndNothingElse)
{
    WriteAtomically(m_File, std::string_view("before"));
    CrashMidSave(m_File);
    CrashMidSave(m_File);
    CrashMidSave(m_Dir.path() / "other.sav");
    // The second save already took away what the first one left.
    ASSERT_EQ(TemporariesOf(m_Dir.path(), "vostrel.sav").size(), 1u) << "the crashes left no temporary file";
    ASSERT_EQ(TemporariesOf(m_Dir.path(), "other.sav").size(), 1u);
    // Look-alikes the clean-up must not touch: a link to someone else's file, a longer name.
    WriteAtomically(m_Dir.path() / "precious", std::string_view("keep me"));
    std::filesystem::create_symlink(m_Dir.path() / "precious", m_Dir.path() / ".vostrel.sav.tmp-LINKED");
    WriteAtomically(m_Dir.path() / ".vostrel.sav.tmp-ABCDEFG", std::string_view("not ours"));

    // Capturing starts after the crashes, so the earlier clean-up is not counted and the single
    // warning below belongs to the one leftover of vostrel.sav.
    Engine::LogCapture log;
    WriteAtomically(m_File, std::string_view("after"));

    EXPECT_EQ(ReadAllText(m_File), "after");
    std::vector<std::string> left = TemporariesOf(m_Dir.path(), "vostrel.sav");
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".vostrel.sav.tmp-ABCDEFG", ".vostrel.sav.tmp-LINKED"}));
    EXPECT_EQ(TemporariesOf(m_Dir.path(), "other.sav").size(), 1u)
        << "another file's leftovers wait for its own write";
    EXPECT_EQ(ReadAllText(m_Dir.path() / "precious"), "keep me");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("left by a save that did not finish"));
}

// Three writers overlap on one file: a child process, an AtomicFile held open here, and a complete
// write between them. Nobody's temporary may disappear, and the last one to commit decides the
// content.
TEST_F(AtomicFileTest, AWriteInProgressKeepsItsTemporaryFile)
{
    WriteAtomically(m_File, std::string_view("before"));
    // Another process is half way through its save when this one writes the same file.
    int go[2];
    // The child reports on "done" that its save is open, and the parent allows the commit on "go".
    int done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Declared outside the inner scope, so the AtomicFile is destroyed before _exit, which
        // runs no destructors.
        bool committed = false;
        {
            AtomicFile save(m_File);
            save.stream() << "from the other process";
            char c = 0;
            // Reports that the temporary file exists, then blocks until the parent has finished
            // its own write.
            if (::write(done[1], "s", 1) == 1 && ::read(go[0], &c, 1) == 1)
            {
                try
                {
                    save.Commit();
                    committed = true;
                }
                catch (const FileError&)
                {
                }
            }
        }
        ::_exit(committed ? 0 : 1);
    }
    char c = 0;
    // Blocks until the child's report, so the count of one below is not a race.
    ASSERT_EQ(::read(done[0], &c, 1), 1);
    ASSERT_EQ(TemporariesOf(m_Dir.path(), "vostrel.sav").size(), 1u);

    // And one in this process, still open too.
    AtomicFile mine(m_File);
    mine.stream() << "from this process, later";
    WriteAtomically(m_File, std::string_view("in between"));
    // The two are the child's and this process's open saves; the finished write in between has
    // left none of its own.
    EXPECT_EQ(TemporariesOf(m_Dir.path(), "vostrel.sav").size(), 2u) << "a living writer's file was removed";

    // Lets the child commit now, after "in between" was written, so its older save still replaces
    // the newer content.
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process could not commit";
    EXPECT_EQ(ReadAllText(m_File), "from the other process");
    mine.Commit();
    EXPECT_EQ(ReadAllText(m_File), "from this process, later");
    EXPECT_TRUE(TemporariesOf(m_Dir.path(), "vostrel.sav").empty());
    for (int fd : {go[0], go[1], done[0], done[1]})
        ::close(fd);
}
