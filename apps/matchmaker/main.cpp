// vostrel-matchmaker: the matchmaking service, HTTP+JSON on one port.
#include "core/Log.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

namespace
{
constexpr const char* USAGE = R"(Usage: vostrel-matchmaker [options]

Runs the Vostrel matchmaking service: hosts create and refresh matches,
players list and join them. Requests and answers are JSON over HTTP
(see engine/matchmaking/PROTOCOL.md).

Options:
  --port PORT        port to listen on (default 8770; 0 picks a free one)
  --bind ADDRESS     address to listen on (default 127.0.0.1)
  --expiry SECONDS   drop a match whose host has not refreshed it for this long (default 60)
  --verbose          log every created, destroyed and expired match
  --help             show this text and exit
)";

struct Options
{
    std::string bind = "127.0.0.1";
    int port = 8770;
    double expiry = 60.0;
    bool verbose = false;
};

int Fail(const std::string& message)
{
    std::cerr << "vostrel-matchmaker: " << message << "\nTry 'vostrel-matchmaker --help'.\n";
    return 2;
}

bool ParseInt(std::string_view text, int& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(const std::string& text, double& out)
{
    try
    {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Engine::Matchmaking;
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h")
        {
            std::cout << USAGE;
            return 0;
        }
        else if (arg == "--verbose")
            options.verbose = true;
        else if (arg == "--port")
        {
            const char* text = value();
            if (!text || !ParseInt(text, options.port) || options.port < 0 || options.port > 65535)
                return Fail("--port needs a number from 0 to 65535, got '" + std::string(text ? text : "") +
                            "'");
        }
        else if (arg == "--bind")
        {
            const char* text = value();
            if (!text || !*text)
                return Fail("--bind needs an address, for example 127.0.0.1 or 0.0.0.0");
            options.bind = text;
        }
        else if (arg == "--expiry")
        {
            const char* text = value();
            if (!text || !ParseSeconds(text, options.expiry) || options.expiry <= 0.0)
                return Fail("--expiry needs a number of seconds above 0, got '" +
                            std::string(text ? text : "") + "'");
        }
        else
            return Fail("unknown option '" + arg + "'");
    }
    Engine::Log::SetDebugVisible(options.verbose);

    // Signals are taken by a thread of their own, so stopping the server is an ordinary call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    // A client going away mid-answer must not end the service.
    signal(SIGPIPE, SIG_IGN);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try
    {
        MatchServiceSettings settings;
        settings.expirySeconds = options.expiry;
        MatchService service(std::make_unique<InMemoryMatchStore>(), settings);
        MatchServer server(service);
        int port = server.Bind(options.bind, options.port);
        // The first line on stdout is the address, so a script that asked for port 0 learns the port.
        std::cout << "[matchmaking] listening on http://" << options.bind << ":" << port
                  << " (matches expire after " << options.expiry << " s)" << std::endl;

        std::atomic<bool> signalled{false};
        std::thread signalWaiter(
            [&]
            {
                int signal = 0;
                sigwait(&stopSignals, &signal);
                signalled = true;
                server.Stop();
            });
        server.Run();
        // Run() also ends without a signal (a failing listener); wake the waiter then.
        if (!signalled)
            pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
        std::cout << "[matchmaking] stopped" << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "vostrel-matchmaker: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
