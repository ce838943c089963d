/*
 * Runs bot players as child processes of the host and tracks them by pid. Start builds each
 * command line, forks and executes it; Poll drops the children that have ended, and StopAll uses
 * Poll to wait before it resorts to SIGKILL. An ended child keeps its pid until waitpid collects
 * it, so a pid still in m_Pids can be signalled without hitting an unrelated process.
 */
#include "BotGuests.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::filesystem::path OwnExecutable()
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("cannot find this program's own executable: " + ec.message());
    return self;
}

// For bot 2, "out/match.jsonl" becomes "out/match-bot2.jsonl".
std::filesystem::path BotGuests::EventsFileFor(int number, const std::filesystem::path& eventsFile)
{
    std::filesystem::path file = eventsFile;
    std::string stem = file.stem().string() + "-bot" + std::to_string(number);
    return file.parent_path() / (stem + file.extension().string());
}

std::vector<std::string> BotGuests::ArgumentsFor(int number, const BotGuestSettings& settings)
{
    std::filesystem::path data = settings.dataRoot / ("bot-" + std::to_string(number));
    std::vector<std::string> args{"--headless", "--join"};
    if (settings.directAddress.empty())
        args.insert(args.end(), {"--matchmaker", settings.matchmakerUrl, "--match", settings.match});
    else
        args.push_back(settings.directAddress);
    args.insert(args.end(), {"--bot", "--name", "Bot " + std::to_string(number), "--data-dir", data.string()});
    if (!settings.eventsFile.empty())
    {
        args.push_back("--events");
        args.push_back(EventsFileFor(number, settings.eventsFile).string());
    }
    if (!settings.contentDir.empty())
    {
        args.push_back("--content");
        args.push_back(settings.contentDir);
    }
    // Appended last because the parser lets a later value replace an earlier one, so these can
    // override the settings above.
    args.insert(args.end(), settings.extraArguments.begin(), settings.extraArguments.end());
    return args;
}

void BotGuests::Start(int count, const BotGuestSettings& settings)
{
    pid_t parent = getpid();
    for (int number = 1; number <= count; ++number)
    {
        std::vector<std::string> args = ArgumentsFor(number, settings);
        args.insert(args.begin(), settings.executable.string());
        std::filesystem::path data = settings.dataRoot / ("bot-" + std::to_string(number));
        std::filesystem::create_directories(data);
        std::string logPath = (data / "vostrel.log").string();

        // These pointers refer to the strings in args, which must not change before execv.
        // Building them ahead of fork keeps allocation out of the child.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("cannot start bot guest " + std::to_string(number) + ": fork failed");
        if (pid == 0)
        {
            // A host killed outright takes its bots with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the host died before prctl took effect, no signal would ever come; a changed
            // parent pid reveals that.
            if (getppid() != parent)
                _exit(0);
            int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0)
            {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
                close(log);
            }
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit skips the exit handlers and stream buffers
            // copied from the host.
            _exit(127);
        }
        // Stored at once, so bots already running are still stopped if a later fork throws.
        m_Pids.push_back(pid);
    }
}

int BotGuests::Poll()
{
    for (auto it = m_Pids.begin(); it != m_Pids.end();)
    {
        int status = 0;
        // With WNOHANG a running child yields 0, so the call never blocks.
        if (waitpid(*it, &status, WNOHANG) == *it)
            it = m_Pids.erase(it);
        else
            ++it;
    }
    return static_cast<int>(m_Pids.size());
}

void BotGuests::StopAll(double graceSeconds)
{
    for (int pid : m_Pids)
        kill(pid, SIGTERM);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(graceSeconds * 1000));
    while (Poll() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int pid : m_Pids)
    {
        kill(pid, SIGKILL);
        // After SIGKILL a blocking wait is short, and it leaves no zombie.
        waitpid(pid, nullptr, 0);
    }
    m_Pids.clear();
}
