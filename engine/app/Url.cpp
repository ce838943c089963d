/*
 * Checks a web address and starts an external opener program on it. OpenUrl validates the URL,
 * copies the opener's name under the mutex, then forks twice: the middle process exits at once and
 * is reaped here, while the grandchild runs the opener. The outcome comes back in two ways: the
 * middle process's exit status tells whether the second fork worked, and a pipe carries errno if
 * the exec failed.
 */
#include "app/Url.h"

#include "core/Log.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Engine::App
{
namespace
{
std::mutex s_Mutex;
std::string s_Opener = "xdg-open";

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string Shown(std::string_view url)
{
    // Keep log lines to one line whatever the caller passed.
    std::string s;
    for (char c : url.substr(0, 200))
        s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return s;
}
} // namespace

bool IsOpenableUrl(std::string_view url)
{
    size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false; // no host
    // The cast keeps bytes from 0x80 up from comparing as negative, so UTF-8 text passes.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

void SetUrlOpener(std::string program)
{
    std::lock_guard lock(s_Mutex);
    s_Opener = std::move(program);
}

bool OpenUrl(std::string_view url)
{
    if (!IsOpenableUrl(url))
    {
        Log::Warning("[app] refused to open '" + Shown(url) + "': only http and https addresses are opened");
        return false;
    }
    // A private copy keeps argv pointing at stable memory if SetUrlOpener runs meanwhile, and the
    // mutex is not held across the fork.
    std::string opener;
    {
        std::lock_guard lock(s_Mutex);
        opener = s_Opener;
    }
    std::string target(url);
    // Built before forking: only async-signal-safe calls happen in the child.
    std::vector<char*> argv = {opener.data(), target.data(), nullptr};

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
    {
        Log::Error("[app] cannot open '" + Shown(url) + "': " + std::strerror(errno));
        return false;
    }
    pid_t child = ::fork();
    if (child < 0)
    {
        // Saved first, because the close calls may change errno.
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        Log::Error("[app] cannot open '" + Shown(url) + "': " + std::strerror(error));
        return false;
    }
    if (child == 0)
    {
        // Fork twice so the opener is adopted by init and never left as our zombie.
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        // CLOSE_RANGE_CLOEXEC marks descriptors for closing at exec rather than closing them now,
        // so the pipe's write end still works if the exec fails.
        if (grandchild == 0)
        {
            // Our sockets and files are not the opener's business.
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0)
            {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
            }
            ::execvp(argv[0], argv.data());
            int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    // The middle process exits right after its own fork, so this wait does not last as long as the
    // opener runs.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    int execError = 0;
    ssize_t got;
    // The parent's write end is closed by now, so this returns 0 once a successful exec closes the
    // last copy, or the errno bytes after a failed one.
    while ((got = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR)
    {
    }
    ::close(report[0]);
    // Tested before the pipe result: if the second fork failed, nobody wrote to the pipe, and its
    // emptiness would look like success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        Log::Error("[app] cannot open '" + Shown(url) + "': could not start " + opener);
        return false;
    }
    if (got > 0)
    {
        Log::Error("[app] cannot open '" + Shown(url) + "': cannot run " + opener + ": " +
                   std::strerror(execError) + " (install xdg-utils or set another opener)");
        return false;
    }
    Log::Debug("[app] opening " + Shown(url));
    return true;
}
} // namespace Engine::App
