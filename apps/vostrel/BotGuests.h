#pragma once
// Bot guests a host starts on this machine to fill its match: ordinary
// `vostrel --headless --join --bot` processes, each with a data folder of its own,
// ended when the host ends (or dies: they are told by the kernel).
#include <filesystem>
#include <string>
#include <vector>

struct BotGuestSettings
{
    // The vostrel executable to run.
    std::filesystem::path executable;
    std::string matchmakerUrl;
    // The match's network id, as --match takes it.
    std::string match;
    // Each bot gets <dataRoot>/bot-N, with its output in vostrel.log there.
    std::filesystem::path dataRoot;
    // When set, bot N writes its event log next to it with "-botN" before the extension.
    std::filesystem::path eventsFile;
    std::string contentDir;
    std::vector<std::string> extraArguments;
};

class BotGuests
{
public:
    BotGuests() = default;
    ~BotGuests() { StopAll(); }
    BotGuests(const BotGuests&) = delete;
    BotGuests& operator=(const BotGuests&) = delete;

    // Starts bots numbered 1..count; throws std::runtime_error when a process cannot be started.
    void Start(int count, const BotGuestSettings& settings);
    // Asks every bot to end, waits a little, then kills what is left.
    void StopAll(double graceSeconds = 2.0);
    // Reaps bots that ended on their own; returns how many are still running.
    int Poll();

    const std::vector<int>& pids() const { return m_Pids; }

    // The arguments bot N runs with (without the executable).
    static std::vector<std::string> ArgumentsFor(int number, const BotGuestSettings& settings);
    static std::filesystem::path EventsFileFor(int number, const std::filesystem::path& eventsFile);

private:
    std::vector<int> m_Pids;
};

// This program's own executable.
std::filesystem::path OwnExecutable();
