#pragma once
// Whole network games across real processes on 127.0.0.1: the matchmaker and headless vostrel
// devices, each with its own folder and event log, ended with the test.
#include "networking/MatchEventLog.h"
#include "support/FreePort.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace Engine::Testing
{
class NetGameFixture : public ::testing::Test
{
protected:
    using Json = nlohmann::ordered_json;

    // The matchmaker on a free port; answers its URL.
    std::string StartMatchmaker()
    {
        m_Matchmaker = std::make_unique<Process>(std::vector<std::string>{MatchmakerExe(), "--port", "0"},
                                                 m_Dir.path() / "matchmaker");
        std::string url = m_Matchmaker->WaitForMatch(R"(listening on (http://127\.0\.0\.1:\d+))", 5.0);
        EXPECT_FALSE(url.empty()) << m_Matchmaker->Output();
        return url;
    }

    // A matchmaker URL on a free port where nothing answers: a device given it never reaches
    // the well-known local service, which another game on this machine may be running.
    static std::string UnansweredMatchmaker()
    {
        return "http://127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM));
    }

    // A headless vostrel with its own data folder and event log; name is the device's folder.
    Process& Start(const std::string& name, std::vector<std::string> args, double seconds = 40)
    {
        std::filesystem::path dir = m_Dir.path() / name;
        std::vector<std::string> argv{VostrelExe(), "--headless",
                                      "--data-dir", (dir / "data").string(),
                                      "--events",   EventsOf(name).string(),
                                      "--seconds",  std::to_string(seconds),
                                      "--name",     name};
        argv.insert(argv.end(), args.begin(), args.end());
        m_Devices.push_back(std::make_unique<Process>(argv, dir));
        return *m_Devices.back();
    }
    std::filesystem::path EventsOf(const std::string& name) const
    {
        return m_Dir.path() / name / "events.jsonl";
    }
    std::vector<Json> Events(const std::string& name) const
    {
        return std::filesystem::exists(EventsOf(name))
                   ? Vostrel::Networking::MatchEventLog::Read(EventsOf(name))
                   : std::vector<Json>{};
    }
    static std::vector<Json> Only(const std::vector<Json>& events, const std::string& name)
    {
        std::vector<Json> picked;
        for (const Json& e : events)
            if (e["event"] == name)
                picked.push_back(e);
        return picked;
    }
    bool WaitForEvent(const std::string& device, const std::string& event, double seconds)
    {
        return WaitUntil([&] { return !Only(Events(device), event).empty(); }, seconds);
    }

    TempDir m_Dir;
    std::unique_ptr<Process> m_Matchmaker;
    std::vector<std::unique_ptr<Process>> m_Devices;
};
} // namespace Engine::Testing
