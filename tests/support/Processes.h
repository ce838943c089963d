#pragma once
// Real processes for multi-device tests: each child runs in a process group of its own
// (so whatever it starts goes with it), writes its output to a file the test can search,
// and is killed with its whole group when the test ends, passed or failed.
//
//   Engine::Testing::Process host({VostrelExe(), "--headless", "--host", ...}, dir.path() / "host");
//   ASSERT_TRUE(host.WaitForOutput("listening", 5.0)) << host.Output();
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Engine::Testing
{
// Polls pred every few milliseconds until it holds or the time is up; false on timeout.
inline bool WaitUntil(const std::function<bool()>& pred, double timeoutSeconds)
{
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000.0));
    for (;;)
    {
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class Process
{
public:
    // args[0] is the executable's path. The output goes to workDir/output.log; workDir is created.
    Process(std::vector<std::string> args, const std::filesystem::path& workDir) : m_Args(std::move(args))
    {
        std::filesystem::create_directories(workDir);
        m_OutputPath = workDir / "output.log";
        std::string output = m_OutputPath.string();
        std::vector<char*> argv;
        for (std::string& a : m_Args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        m_Pid = fork();
        if (m_Pid < 0)
            throw std::runtime_error("fork failed for " + m_Args[0]);
        if (m_Pid == 0)
        {
            setpgid(0, 0);
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
            {
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
                close(fd);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Also from this side, so a kill right after fork reaches the group.
        setpgid(m_Pid, m_Pid);
    }
    ~Process() { KillGroup(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int pid() const { return m_Pid; }
    const std::filesystem::path& outputPath() const { return m_OutputPath; }

    std::string Output() const
    {
        std::ifstream in(m_OutputPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool OutputContains(const std::string& fragment) const
    {
        return Output().find(fragment) != std::string::npos;
    }
    // Waits until the output contains the fragment; false on timeout or when the process ended without it.
    bool WaitForOutput(const std::string& fragment, double timeoutSeconds)
    {
        WaitUntil([&] { return OutputContains(fragment) || !Running(); }, timeoutSeconds);
        return OutputContains(fragment);
    }
    // The first match of a pattern's first group, waiting for it; empty on timeout.
    std::string WaitForMatch(const std::string& pattern, double timeoutSeconds)
    {
        std::regex re(pattern);
        std::string found;
        WaitUntil(
            [&]
            {
                std::smatch m;
                std::string text = Output();
                if (!std::regex_search(text, m, re))
                    return false;
                found = m.size() > 1 ? m[1].str() : m[0].str();
                return true;
            },
            timeoutSeconds);
        return found;
    }

    bool Running()
    {
        if (m_Reaped)
            return false;
        int status = 0;
        if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
        {
            m_Reaped = true;
            m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }
    // The exit status (128 + signal for a killed process), or -1 when it is still running after the time.
    int Wait(double timeoutSeconds)
    {
        WaitUntil([&] { return !Running(); }, timeoutSeconds);
        return m_Reaped ? m_Status : -1;
    }
    // Signals the process alone (its children stay).
    void Signal(int signal)
    {
        if (!m_Reaped)
            kill(m_Pid, signal);
    }
    // Kills the whole group, reaps the child, and waits until no member of the group is left.
    void KillGroup()
    {
        if (m_Pid <= 0)
            return;
        kill(-m_Pid, SIGKILL);
        if (!m_Reaped)
        {
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Reaped = true;
            m_Status = 128 + SIGKILL;
        }
        WaitUntil([&] { return !GroupAlive(); }, 5.0);
    }
    // Whether any process of the child's group still exists (the child itself is reaped first,
    // so a dead one does not linger as a zombie of ours).
    bool GroupAlive()
    {
        Running();
        return m_Pid > 0 && kill(-m_Pid, 0) == 0;
    }

private:
    std::vector<std::string> m_Args;
    std::filesystem::path m_OutputPath;
    pid_t m_Pid = -1;
    bool m_Reaped = false;
    int m_Status = -1;
};

// The executables under test, from the build tree (VOSTREL_BUILD_DIR is set by vostrel_test).
inline std::string BuiltExecutable(const std::string& relative)
{
    const char* build = std::getenv("VOSTREL_BUILD_DIR");
    if (!build || !*build)
        throw std::runtime_error("VOSTREL_BUILD_DIR is not set; run the test through ctest");
    return (std::filesystem::path(build) / relative).string();
}
inline std::string VostrelExe()
{
    return BuiltExecutable("apps/vostrel/vostrel");
}
inline std::string MatchmakerExe()
{
    return BuiltExecutable("apps/matchmaker/vostrel-matchmaker");
}
} // namespace Engine::Testing
