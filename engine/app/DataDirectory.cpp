/*
 * Works out where the application keeps its data and creates that directory when it is first
 * needed. An override wins; otherwise the path is built from the environment and the application
 * name. DataPath() checks a relative name and then goes through DataDirectory(), so asking for a
 * file path can create the directory and can throw. s_Mutex guards the override, the name and the
 * remembered directory, but is not held while the disk is touched.
 */
#include "app/DataDirectory.h"

#include "app/Files.h"
#include "core/Errors.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace Engine::App
{
namespace
{
std::mutex s_Mutex;
std::filesystem::path s_Override;
// Compared with the directory wanted now, so a new name or override misses it without any reset.
std::filesystem::path s_Created; // the last directory known to exist
std::string s_Name;              // empty: the program's own name

// Works on the text alone and resolves no links: with /home/u current, "data/../save/" becomes
// "/home/u/save". The root itself is left as it is.
std::filesystem::path Tidy(std::filesystem::path path)
{
    path = std::filesystem::absolute(path).lexically_normal();
    // "a/b/" normalises to "a/b/" with an empty filename; callers format "{dir}/{file}".
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path;
}

std::filesystem::path HomeDirectory()
{
    // An empty HOME counts as unset; the password database comes next, then the current directory.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return ".";
}
} // namespace

void SetApplicationName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        throw ArgumentError("name", "[app] application name '" + std::string(name) +
                                        "' must be one folder name: no separators, not '.' or '..'");
    std::lock_guard lock(s_Mutex);
    s_Name = name;
}

namespace
{
// The caller must hold s_Mutex. It is not recursive, so DataDirectory() uses this instead of
// ApplicationName(), which would lock it again.
std::string NameLocked()
{
    return s_Name.empty() ? std::string(program_invocation_short_name) : s_Name;
}

std::filesystem::path DefaultDirectoryFor(const std::string& name)
{
    // The base directory rules say relative XDG paths are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return Tidy(std::filesystem::path(xdg) / name);
    return Tidy(HomeDirectory() / ".local" / "share" / name);
}
} // namespace

std::string ApplicationName()
{
    std::lock_guard lock(s_Mutex);
    return NameLocked();
}

std::filesystem::path DefaultDataDirectory()
{
    return DefaultDirectoryFor(ApplicationName());
}

void SetDataDirectory(const std::filesystem::path& path)
{
    std::lock_guard lock(s_Mutex);
    // Made absolute here, so a later change of the current directory does not move the override.
    s_Override = path.empty() ? std::filesystem::path() : Tidy(path);
}

std::filesystem::path DataDirectory()
{
    std::filesystem::path dir;
    {
        std::lock_guard lock(s_Mutex);
        dir = s_Override.empty() ? DefaultDirectoryFor(NameLocked()) : s_Override;
        if (dir == s_Created)
            return dir;
    }
    std::error_code ec;
    // Two threads may get here together; create_directories does not fail on a directory that
    // already exists.
    if (!std::filesystem::is_directory(dir, ec))
    {
        std::filesystem::create_directories(dir, ec);
        if (ec)
            throw Files::FileError(dir, "cannot create the data directory: " + ec.message() +
                                            " (choose another with --data-dir or XDG_DATA_HOME)");
        // Reached only when the directory was missing, so one that was already there keeps its
        // permissions.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    }
    std::lock_guard lock(s_Mutex);
    s_Created = dir;
    return dir;
}

std::filesystem::path DataPath(std::string_view relative)
{
    std::filesystem::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        throw ArgumentError("relative",
                            "[app] data file name must be a relative path inside the data directory, got '" +
                                std::string(relative) + "'");
    // Compares whole components: "a..b" passes, while "a/../b" is refused even though it would
    // normalise to a name inside.
    for (const auto& part : rel)
        if (part == "..")
            throw ArgumentError("relative", "[app] data file name must not leave the data directory, got '" +
                                                std::string(relative) + "'");
    return DataDirectory() / rel.lexically_normal();
}
} // namespace Engine::App
