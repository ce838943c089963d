/*
 * Checks where the application keeps its data and that the device id stored there is stable. The
 * default folder comes from XDG_DATA_HOME or HOME plus the application's name, and
 * SetDataDirectory overrides it; DataDirectory() creates the folder when it is first asked for.
 * Environment, name and override are process-wide state, so the tests change the environment
 * through ScopedEnv and clear an override they set by hand. DeviceId() makes its file in whichever
 * data directory is current.
 */
#include "TempDir.h"
#include "app/DataDirectory.h"
#include "app/DeviceId.h"
#include "app/Files.h"
#include "core/Errors.h"
#include "core/Log.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace Engine;
using namespace Engine::App;

namespace
{
// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv
{
public:
    // Takes null as a request to unset the variable, which differs from setting it to an empty
    // string.
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        // Copies the old value before changing it, because the pointer from getenv may not survive
        // setenv.
        if (const char* old = std::getenv(name))
            m_Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_Old)
            ::setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    // Empty when the variable did not exist, so the destructor unsets it instead of leaving an
    // empty value behind.
    std::optional<std::string> m_Old;
};
// "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx", lower-case hex.
bool LooksLikeUuid4(const std::string& id)
{
    // A pattern compared character by character: h stands for a hex digit, v for one of 8, 9, a or
    // b, and anything else, such as the 4 and the hyphens, for itself.
    const std::string shape = "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh";
    if (id.size() != shape.size())
        return false;
    for (size_t i = 0; i < id.size(); ++i)
    {
        char c = id[i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        bool ok = shape[i] == 'h'   ? hex
                  : shape[i] == 'v' ? std::string("89ab").find(c) != std::string::npos
                                    : c == shape[i];
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

TEST(DataDirectory, DefaultFollowsXdgDataHomeAndTheApplicationsName)
{
    ScopedEnv home("HOME", "/home/someone");
    {
        // An empty value counts as not set, so the path falls back to HOME. This block has to run
        // before SetApplicationName below, because the name then stays for the process.
        ScopedEnv xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(DefaultDataDirectory(),
                  "/home/someone/.local/share/" + std::string(program_invocation_short_name))
            << "the program's name until the application names itself";
    }
    SetApplicationName("sample-app");
    {
        // The trailing slash must not double: "/srv/data/" gives "/srv/data/sample-app".
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data/");
        EXPECT_EQ(DefaultDataDirectory(), "/srv/data/sample-app");
    }
    // A relative path is ignored just like an empty one, so the data folder does not depend on the
    // working directory.
    for (const char* ignored : {"", "relative/dir"})
    {
        SCOPED_TRACE(ignored);
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(DefaultDataDirectory(), "/home/someone/.local/share/sample-app");
    }
    // The name becomes one folder name, so empty names, dot names and anything with a slash or
    // backslash are refused.
    for (const char* bad : {"", ".", "..", "a/b", "../up", "back\\slash"})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SetApplicationName(bad), ArgumentError);
    }
    EXPECT_EQ(ApplicationName(), "sample-app") << "a refused name changes nothing";
}

// The data directory in use is the named default unless overridden.
TEST(DataDirectory, WithoutAnOverrideTheNamedDefaultIsCreated)
{
    TempDir tmp;
    ScopedEnv xdg("XDG_DATA_HOME", tmp.path().c_str());
    SetApplicationName("named-app");
    EXPECT_EQ(DataDirectory(), tmp.path() / "named-app");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "named-app"));
}

TEST(DataDirectory, OverrideIsCreatedOnFirstUseWithoutTrailingSeparator)
{
    TempDir tmp;
    std::filesystem::path wanted = tmp.path() / "nested" / "data";
    SetDataDirectory(wanted.string() + "/");
    EXPECT_FALSE(std::filesystem::exists(wanted)); // not before it is used
    std::filesystem::path dir = DataDirectory();
    EXPECT_EQ(dir, wanted);
    EXPECT_NE(dir.string().back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(wanted.c_str(), &st), 0);
    // The mask leaves the permission bits; 0700 means that nobody but the owner can list or enter
    // the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Clears the override, since it points into a temporary folder that is deleted when the test
    // ends.
    SetDataDirectory({});
}

TEST(DataDirectory, UncreatableDirectoryIsAClearError)
{
    TempDir tmp;
    // A regular file stands where a parent folder is needed, so creating the directory fails
    // whatever rights the user has.
    Files::WriteAtomically(tmp.path() / "file", std::string_view("x"));
    SetDataDirectory(tmp.path() / "file" / "data");
    EXPECT_THROW(DataDirectory(), Files::FileError);
    SetDataDirectory({});
}

TEST(DataDirectory, DataPathStaysInside)
{
    ScopedDataDirectory data;
    EXPECT_EQ(DataPath("vostrel.sav"), data.path() / "vostrel.sav");
    EXPECT_EQ(DataPath("sub/./file.json"), data.path() / "sub" / "file.json");
    // "a/../../outside" begins inside but climbs one level more than it went down, so looking at
    // the first component alone would miss it.
    for (const char* bad : {"", "/etc/passwd", "../outside", "a/../../outside", ".."})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DataPath(bad), ArgumentError);
    }
}

// Asks twice and gets the same id, which is also on disk with a newline after it.
TEST(DeviceId, IsMadeOnceAndKeptInTheDataDirectory)
{
    ScopedDataDirectory data;
    std::string id = DeviceId();
    EXPECT_TRUE(LooksLikeUuid4(id)) << id;
    EXPECT_EQ(DeviceId(), id);
    EXPECT_EQ(Files::ReadAllText(data.path() / "device_id"), id + "\n");

    // Redirects to a fresh folder in the same process, so an id cached without regard to the
    // folder would show up here.
    ScopedDataDirectory other; // another device
    EXPECT_NE(DeviceId(), id);
}

// The stored text is not a UUID and is still returned, without its newline: an existing id is kept
// even if its form differs from new ones.
TEST(DeviceId, AStoredIdFromAnEarlierRunIsKept)
{
    TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "data");
    Files::WriteAtomically(tmp.path() / "data" / "device_id", std::string_view("earlier-run-id-1234\n"));
    SetDataDirectory(tmp.path() / "data");
    EXPECT_EQ(DeviceId(), "earlier-run-id-1234");
    SetDataDirectory({});
}

TEST(DeviceId, ADamagedFileIsReplacedWithAWarning)
{
    TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "data");
    // Starts with two control bytes, which cannot belong to an id; the explicit length 9 covers
    // them, the space and "broken".
    Files::WriteAtomically(tmp.path() / "data" / "device_id", std::string_view("\x01\x02 broken", 9));
    SetDataDirectory(tmp.path() / "data");
    LogCapture capture;
    std::string id = DeviceId();
    // A new id has 32 hex digits and 4 hyphens, 36 characters, so the damaged text was not
    // returned.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "device id"));
    EXPECT_EQ(Files::ReadAllText(tmp.path() / "data" / "device_id"), id + "\n");
    SetDataDirectory({});
}
