/*
 * Checks that files are replaced whole or not at all. Writes go to a temporary file that is
 * renamed over the target, so the tests break a write at different stages and compare the target
 * with its earlier contents. They also count the directory entries, because a leftover temporary
 * file would otherwise go unnoticed.
 */
#include "TempDir.h"
#include "app/Files.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using namespace Engine::Files;

namespace
{
size_t CountEntries(const std::filesystem::path& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

class FilesTest : public ::testing::Test
{
protected:
    // The hook is shared by the whole process; left set, it would fire during later tests' writes.
    void TearDown() override { Testing::SetBeforeRenameHook(nullptr); }
    TempDir m_Dir;
    // Built from m_Dir, so it must stay declared after it.
    std::filesystem::path m_File = m_Dir.path() / "vostrel.sav";
};
} // namespace

TEST_F(FilesTest, WritesAndReplacesWholeFiles)
{
    EXPECT_FALSE(Exists(m_File));
    WriteAtomically(m_File, std::string_view("first version, longer than the second"));
    EXPECT_EQ(ReadAllText(m_File), "first version, longer than the second");
    // The shorter text would show any tail left over from the longer first version.
    WriteAtomically(m_File, [](std::ostream& out) { out << "second"; });
    EXPECT_EQ(ReadAllText(m_File), "second");
    EXPECT_EQ(CountEntries(m_Dir.path()), 1u) << "temporary file left behind";

    struct stat st
    {
    };
    ASSERT_EQ(::stat(m_File.c_str(), &st), 0);
    // Owner read and write only, with no access for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, BinaryContentsRoundTrip)
{
    // Covers all 256 byte values, including zero and line endings, which a text conversion or a C
    // string would damage.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    WriteAtomically(m_File, bytes);
    std::vector<uint8_t> back = ReadAllBytes(m_File);
    ASSERT_EQ(back.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(back[static_cast<size_t>(i)], i);
}

TEST_F(FilesTest, InterruptedWriteLeavesThePreviousFileIntact)
{
    const std::string previous(100000, 'p');
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        StreamWriter writer;
    };
    // The first writer fails after 50,000 of its bytes; the second finishes, and the failure comes
    // from the hook instead.
    const Case cases[] = {
        {"writer throws half way", [] {},
         [](std::ostream& out)
         {
             out << std::string(50000, 'n');
             throw std::runtime_error("interrupted");
         }},
        {"failure just before the rename",
         []
         {
             Testing::SetBeforeRenameHook(
                 [](const std::filesystem::path& temp)
                 {
                     // The new data is complete on disk at this point, and still must not win.
                     ASSERT_EQ(ReadAllText(temp), std::string(200000, 'n'));
                     throw std::runtime_error("power cut");
                 });
         },
         [](std::ostream& out) { out << std::string(200000, 'n'); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The old contents must be written before arrange installs the hook, or this write would
        // fail too.
        WriteAtomically(m_File, previous);
        c.arrange();
        EXPECT_THROW(WriteAtomically(m_File, c.writer), std::runtime_error);
        Testing::SetBeforeRenameHook(nullptr);
        EXPECT_EQ(ReadAllText(m_File), previous);
        EXPECT_EQ(CountEntries(m_Dir.path()), 1u) << "temporary file left behind";
    }
}

TEST_F(FilesTest, ErrorsNameTheFile)
{
    std::filesystem::path missingDir = m_Dir.path() / "no-such-dir" / "file";
    try
    {
        WriteAtomically(missingDir, std::string_view("x"));
        FAIL() << "wrote into a missing directory";
    }
    catch (const FileError& e)
    {
        // The error names the requested target, not the temporary file.
        EXPECT_EQ(e.Path(), missingDir);
        EXPECT_NE(std::string(e.what()).find(missingDir.string()), std::string::npos) << e.what();
    }
    // Reading an absent file is an error, while removing one just returns false.
    EXPECT_THROW(ReadAllBytes(m_Dir.path() / "absent"), FileError);
    EXPECT_FALSE(Remove(m_Dir.path() / "absent"));
    WriteAtomically(m_File, std::string_view("x"));
    EXPECT_TRUE(Remove(m_File));
    EXPECT_FALSE(Exists(m_File));
}
