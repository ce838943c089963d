#pragma once
// Command-line options of the game executable.
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What this device does in a headless network game started from the command line.
enum class NetRole
{
    None,
    Host,
    Join
};

// The network-game options; each is checked against the role it belongs to.
struct NetPlayArguments
{
    NetRole role = NetRole::None;
    // Empty: the well-known local address (DEFAULT_MATCHMAKER_URL).
    std::string matchmaker;
    std::string name;
    // Host: "ffa", "lms" or "tdm".
    std::string mode = "ffa";
    // Host: a map id; empty picks the mode's first map.
    std::string map;
    std::optional<int> killLimit;
    // Host: players to wait for, the host included.
    int players = 2;
    // Host: bot guests started on this machine.
    int bots = 0;
    // Join: the match's name or network id; empty joins the first one listed.
    std::string match;
    bool bot = false;
    std::string eventsFile;
    // Host: the game port; 0 picks a free one.
    int port = 7777;
};

// Where hosts and guests on one machine look for the matchmaking service, and where a
// host starts its own when none answers (vostrel-matchmaker's default port).
inline constexpr const char* DEFAULT_MATCHMAKER_URL = "http://127.0.0.1:8770";
inline constexpr int MAX_PLAYERS = 8;

struct AppArguments
{
    bool help = false;
    bool headless = false;
    bool mobile = false;
    bool touch = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::optional<unsigned> seed;
    std::string scene = "Splash";
    std::string dataDir;
    std::string contentDir;
    std::string screenshot;
    bool verbose = false;
    std::string uiScript;
    std::optional<std::pair<int, int>> window; // --window WxH
    NetPlayArguments net;
};

// Throws std::invalid_argument with a message naming the option and the value.
AppArguments ParseArguments(const std::vector<std::string>& args);
const char* UsageText();
