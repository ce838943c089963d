// vostrel-matchmaker: the matchmaking service, HTTP+JSON on one port.
#include "core/Log.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "matchmaking/RedisMatchStore.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace
{
// The numbers quoted here (8770, 60, 30, 10000, 32) are plain text, not taken from Options, so a
// default changed there must be changed here as well.
constexpr const char* USAGE = R"(Usage: vostrel-matchmaker [options]

Runs the Vostrel matchmaking service: hosts create and refresh matches,
players list and join them. Requests and answers are JSON over HTTP
(see engine/matchmaking/PROTOCOL.md).

Options:
  --port PORT        port to listen on (default 8770; 0 picks a free one)
  --bind ADDRESS     address to listen on (default 127.0.0.1)
  --expiry SECONDS   drop a match whose host has not refreshed it for this long (default 60)
  --store URL        where matches are kept: "memory" (default, this process only) or
                     redis://HOST:PORT[/DB], a Redis server several instances share
  --creates-per-minute N
                     matches one address may create a minute (default 30; 0: no limit)
  --max-listed N     listed matches at once (default 10000; 0: no limit)
  --connections-per-address N
                     open connections one address may hold (default 32; raise it
                     behind a proxy, whose address every client then shares)
  --verbose          log every created, destroyed and expired match
  --help             show this text and exit

Several instances: start a Redis server and give every instance the same
--store and --expiry, each on a port of its own, behind one address (a load
balancer or DNS). Any instance answers for any match; quotas hold across them.
  redis-server --port 6379 --save '' --appendonly yes &
  vostrel-matchmaker --port 8770 --store redis://127.0.0.1:6379 &
  vostrel-matchmaker --port 8771 --store redis://127.0.0.1:6379 &
While the store is unreachable, requests answer 503 naming it; the service
keeps running and serves again once the store is back.
)";

// Holds the values a run starts from. main overwrites a field only through its option and
// range-checks the numbers right after parsing, so code past the option loop can rely on port
// being 0 to 65535, expiry finite and above 0, and the two limits 0 or more.
struct Options
{
    std::string bind = "127.0.0.1";
    int port = 8770;
    double expiry = 60.0;
    std::string store = "memory";
    int createsPerMinute = 30;
    int maxListed = 10000;
    int connectionsPerAddress = 32;
    bool verbose = false;
};

// Returns 2 so main can write `return Fail(...)`. That keeps a bad command line apart from a
// failure while starting or serving, which ends with 1.
int Fail(const std::string& message)
{
    std::cerr << "vostrel-matchmaker: " << message << "\nTry 'vostrel-matchmaker --help'.\n";
    return 2;
}

// The whole text has to be a number: for "80x" from_chars stops at the x, end is not the end of
// the text, and the answer is false. A value too large for int fails through ec. Since out may
// already hold the 80 by then, callers must not use it after false.
bool ParseInt(std::string_view text, int& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// stod throws on text without a number and on overflow, and both become false here. It also stops
// early at trailing text, so "60s" uses 2 of 3 characters and is refused, and it accepts "inf" and
// "nan", which isfinite turns away.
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
// Any url other than "memory" must already have passed RedisAddress::Parse, because the result is
// dereferenced unchecked. main does that check while reading --store. Only StoreUnavailableError
// is handled here; other exceptions go on to main and end the program with 1.
std::unique_ptr<Engine::Matchmaking::MatchStore> MakeStore(const std::string& url)
{
    using namespace Engine::Matchmaking;
    if (url == "memory")
        return std::make_unique<InMemoryMatchStore>();
    auto store = std::make_unique<RedisMatchStore>(*RedisAddress::Parse(url));
    try
    {
        store->Ping();
    }
    catch (const StoreUnavailableError& error)
    {
        // Not fatal: the store may come up after the service; requests answer 503 until then.
        std::cerr << "vostrel-matchmaker: " << error.what()
                  << "; serving anyway, with 503 until it answers\n";
    }
    return store;
}
} // namespace

// Works in three steps: read and check the options, block the stop signals, then build store,
// service and server and run until Stop() is called or the listener fails. Options are handled in
// order, so --help wins over whatever follows it, while a bad option in front of it still ends
// with 2.
int main(int argc, char** argv)
{
    using namespace Engine::Matchmaking;
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        // Moves i onto the value, so the loop does not read it as an option afterwards. Null means
        // the option came last on the command line; the callers test for that before they touch
        // the text.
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
        else if (arg == "--store")
        {
            const char* text = value();
            if (!text || (std::string_view(text) != "memory" && !RedisAddress::Parse(text)))
                return Fail("--store needs 'memory' or redis://HOST:PORT[/DB] (database 0-15), got '" +
                            std::string(text ? text : "") + "'");
            options.store = text;
        }
        else if (arg == "--connections-per-address")
        {
            const char* text = value();
            if (!text || !ParseInt(text, options.connectionsPerAddress) || options.connectionsPerAddress < 1)
                return Fail("--connections-per-address needs a number above 0, got '" +
                            std::string(text ? text : "") + "'");
        }
        else if (arg == "--creates-per-minute" || arg == "--max-listed")
        {
            const char* text = value();
            // The two options differ only in the field they fill, so a reference picks the target
            // and one check serves both. Zero passes, as it means no limit.
            int& limit = arg == "--max-listed" ? options.maxListed : options.createsPerMinute;
            if (!text || !ParseInt(text, limit) || limit < 0)
                return Fail(arg + " needs a number, 0 or more (0: no limit), got '" +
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
    // Threads inherit the mask of the thread that creates them, so this has to come before any
    // thread is started. With the signals blocked they stay pending for sigwait instead of ending
    // the process by their default action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try
    {
        MatchServiceSettings settings;
        settings.expirySeconds = options.expiry;
        settings.quotas.createsPerAddress = options.createsPerMinute;
        // The window is one minute because the option counts creates per minute: with the default,
        // 30 creates in 60 seconds.
        settings.quotas.createWindowSeconds = 60.0;
        settings.quotas.maxListedMatches = options.maxListed;
        // Declared before the server, which is given a reference to it, so the service is
        // destroyed after the server.
        MatchService service(MakeStore(options.store), settings);
        MatchServerSettings limits;
        limits.maxConnectionsPerAddress = options.connectionsPerAddress;
        MatchServer server(service, limits);
        // Use the returned port from here on, not options.port, which is still 0 when a free port
        // was asked for.
        int port = server.Bind(options.bind, options.port);
        // The first line on stdout is the address, so a script that asked for port 0 learns the port.
        std::cout << "[matchmaking] listening on http://" << options.bind << ":" << port
                  << " (matches expire after " << options.expiry << " s; " << service.store().Describe()
                  << ")" << std::endl;

        std::atomic<bool> signalled{false};
        std::thread signalWaiter(
            [&]
            {
                int signal = 0;
                sigwait(&stopSignals, &signal);
                // Set before Stop(), so that when Run() returns because of it, main already sees
                // true and sends no second signal.
                signalled = true;
                server.Stop();
            });
        server.Run();
        // Run() also ends without a signal (a failing listener); wake the waiter then.
        if (!signalled)
            pthread_kill(signalWaiter.native_handle(), SIGTERM);
        // The waiter uses stopSignals, signalled and server by reference, so it must have ended
        // before they go out of scope. After a failing listener, the SIGTERM sent above makes it
        // call Stop() on a server whose Run() has already returned.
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
