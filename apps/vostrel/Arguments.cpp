/*
 * Turns the command line into an AppArguments in two passes. The first walks the arguments in
 * order, converts each value with a small checker that throws std::invalid_argument naming the
 * option, and notes in a RoleOptions which options were tied to hosting or joining. The second
 * pass runs once everything is read, because whether an option fits depends on a role that may
 * come later on the line. It refuses combinations that contradict each other and fills in the
 * player count.
 */
#include "Arguments.h"

#include <algorithm>
#include <limits>
#include <regex>
#include <stdexcept>

namespace
{
// Advances i onto the value, so the caller's loop continues behind it. The next argument is taken
// whatever it looks like, which lets "-5" reach the range check and be reported as out of range
// rather than as an unknown option. The reference points into args and lives as long as that
// vector.
const std::string& ValueOf(const std::vector<std::string>& args, size_t& i)
{
    if (i + 1 >= args.size())
        throw std::invalid_argument("option " + args[i] + " needs a value; see --help");
    return args[++i];
}

// Converts the whole text or throws. Every failed conversion is funnelled into the one check
// below, so there is a single message giving the range and the text received. For example "70000"
// with the range 0 to 65535 reports "from 0 to 65535, got '70000'".
template <typename T> T Number(const std::string& option, const std::string& text, T min, T max)
{
    size_t used = 0;
    T value{};
    try
    {
        if constexpr (std::is_same_v<T, double>)
            value = std::stod(text, &used);
        else
            value = static_cast<T>(std::stoll(text, &used));
    }
    catch (const std::exception&)
    {
        // Marks the conversion as failed: 0 differs from the length of any non-empty text. Empty
        // text has length 0 too, which is why the check below tests for it separately.
        used = 0;
    }
    // Comparing used with the length refuses trailing text: "12x" uses 2 of 3 characters, and
    // "1.5" read as an integer uses 1 of 3.
    if (used != text.size() || text.empty() || value < min || value > max)
    {
        // A max equal to the type's largest value stands for no upper bound, so the message then
        // gives only the lower one, as in ">= 320".
        std::string range = max == std::numeric_limits<T>::max()
                                ? ">= " + std::to_string(min)
                                : "from " + std::to_string(min) + " to " + std::to_string(max);
        throw std::invalid_argument("option " + option + " takes a number " + range + ", got '" + text + "'");
    }
    return value;
}

// For options with a lower bound only. Passing the type's largest value is what makes the other
// overload word its message without an upper bound.
template <typename T> T Number(const std::string& option, const std::string& text, T min)
{
    return Number<T>(option, text, min, std::numeric_limits<T>::max());
}

// Accepts http or https, a host name, IPv4 address or bracketed IPv6 address, then an optional
// port and path; a query or fragment does not match. The text is returned unchanged, so the call
// can stand directly in an assignment.
const std::string& MatchmakerUrl(const std::string& text)
{
    // The same form the matchmaking client accepts, checked here so the error names the option.
    static const std::regex URL(
        R"(^https?://(?:[A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(?::\d{1,5})?(/[^?#]*)?$)");
    if (!std::regex_match(text, URL))
        throw std::invalid_argument("option --matchmaker takes a URL like http://127.0.0.1:8770, got '" +
                                    text + "'");
    return text;
}

// "host" or "host:port": a host name or IPv4 address, and a port from 1 to 65535.
void DirectAddress(const std::string& text, NetPlayArguments& n)
{
    static const std::regex ADDRESS(R"(^([A-Za-z0-9](?:[A-Za-z0-9.\-]{0,252}))(?::(\d{1,5}))?$)");
    std::smatch m;
    if (!std::regex_match(text, m, ADDRESS))
        throw std::invalid_argument("option --join takes ADDRESS or ADDRESS:PORT like 127.0.0.1:7777, got '" +
                                    text + "'");
    n.address = m[1];
    // The pattern checks only the number of digits, so "host:0" gets this far and is refused by
    // Number. With no port in the text the group is unmatched and the default game port is used.
    n.addressPort = m[2].matched ? Number<int>("--join", m[2].str(), 1, 65535) : DEFAULT_GAME_PORT;
}

// The comparison is exact, so "FFA" is refused.
const std::string& Mode(const std::string& text)
{
    if (text != "ffa" && text != "lms" && text != "tdm")
        throw std::invalid_argument("option --mode takes ffa, lms or tdm, got '" + text + "'");
    return text;
}

// An empty string in these fields means the option was not given: an empty map picks the mode's
// first one, an empty match joins the first listed. Without this check an explicit empty value,
// say from an unset shell variable, would silently select that default.
const std::string& NonEmpty(const std::string& option, const std::string& text)
{
    if (text.empty())
        throw std::invalid_argument("option " + option + " needs a non-empty value");
    return text;
}

// Remembers which options appeared, since the parsed values alone cannot tell a default from an
// explicit choice. An option in network needs a role; one in hostOnly or joinOnly is refused with
// the opposite role. The lists are independent: --name is only in network and fits both roles,
// while --port is only in hostOnly, so it may stand alone but not with --join. Entries keep
// command-line order, so errors name the first offender.
struct RoleOptions
{
    std::vector<std::string> hostOnly;
    std::vector<std::string> joinOnly;
    std::vector<std::string> network;
    bool playersGiven = false;
};

// Every network option belongs to a role; one given without it is a mistake worth naming.
void CheckRoles(const AppArguments& a, const RoleOptions& given)
{
    const NetPlayArguments& n = a.net;
    // Tested first so that a role option without any role is told to add one. "--mode ffa" alone
    // is also in hostOnly, but the checks below apply only once a role is set.
    if (n.role == NetRole::None && !given.network.empty())
        throw std::invalid_argument("option " + given.network.front() + " needs --host or --join");
    if (n.role == NetRole::Join && !given.hostOnly.empty())
        throw std::invalid_argument("option " + given.hostOnly.front() + " is for --host, not --join");
    if (n.role == NetRole::Host && !given.joinOnly.empty())
        throw std::invalid_argument("option " + given.joinOnly.front() + " is for --join, not --host");
    // A non-empty address comes only from --join ADDRESS, so this covers direct games on both
    // sides: --host --direct and --join with an address.
    if (!n.matchmaker.empty() && (n.direct || !n.address.empty()))
        throw std::invalid_argument("option --matchmaker does not go with a direct game");
    if (!n.address.empty() && !n.match.empty())
        throw std::invalid_argument("option --match does not go with --join ADDRESS");
    if (!n.address.empty() && n.lan)
        throw std::invalid_argument("option --lan does not go with --join ADDRESS");
}

// Works on the finished options, so --bots and --players may come in either order. Without
// --players the count follows the bots: --bots 3 gives 4 with the host, no bots gives 2, and
// --bots 7 gives 8.
void SettlePlayerCount(AppArguments& a, const RoleOptions& given)
{
    NetPlayArguments& n = a.net;
    if (n.role != NetRole::Host)
        return;
    if (!given.playersGiven)
        n.players = std::clamp(n.bots + 1, 2, MAX_PLAYERS);
    // Can fail only for an explicit --players. The parser limits bots to MAX_PLAYERS - 1, so the
    // clamp above never goes below bots + 1. For example --bots 3 --players 3 needs 4 seats and is
    // refused.
    if (n.bots + 1 > n.players)
        throw std::invalid_argument("option --bots " + std::to_string(n.bots) +
                                    " needs --players of at least " + std::to_string(n.bots + 1) +
                                    " (the host plays too), got " + std::to_string(n.players));
}

// Splits at the first x: "1280x720" has it at index 4, giving "1280" and "720". A missing side, as
// in "x720" or "1280x", leaves empty text, and "1280x720x2" leaves "720x2"; Number refuses both.
// The smallest size accepted is 320x240.
std::pair<int, int> WindowSize(const std::string& option, const std::string& text)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        throw std::invalid_argument("option " + option + " takes WIDTHxHEIGHT, e.g. 1280x720, got '" + text +
                                    "'");
    return {Number<int>(option, text.substr(0, x), 320), Number<int>(option, text.substr(x + 1), 240)};
}
} // namespace

const char* UsageText()
{
    // Adjacent literals join into one string, so each line needs its own \n. Defaults and limits
    // are typed out here and have to follow the values in Arguments.h, such as MAX_PLAYERS for "at
    // most 8".
    return "Usage: vostrel [options]\n"
           "Vostrel, a tank-battle game.\n"
           "\n"
           "  --help               show this text and exit\n"
           "  --headless           run without a window or sound device\n"
           "  --frames N           run N frames, then exit\n"
           "  --seconds S          run S seconds, then exit\n"
           "  --seed N             seed the shared random generator\n"
           "  --scene NAME         first scene to load (default Splash, the title screen); an arena\n"
           "                       (Dunes, Oasis, Glacier) starts a free-for-all against three\n"
           "                       computer tanks: WASD/arrows drive, the mouse aims, the left\n"
           "                       button charges and fires, Escape pauses\n"
           "  --content DIR        content folder (default: the built-in one)\n"
           "  --data-dir DIR       folder for the profile and other saved data\n"
           "  --mobile             behave as on a phone (touch pad, no quit button)\n"
           "  --touch              the left mouse button acts as one finger\n"
           "  --screenshot PATH    write the last frame drawn as PNG when exiting\n"
           "  --verbose            show debug log lines\n"
           "  --ui-script FILE     play the menu steps in FILE, then exit (non-zero when a step fails)\n"
           "  --window WxH         window size in pixels (headless: the screen size), e.g. 1920x1080\n"
           "\n"
           "Network game from the command line (for tests and servers):\n"
           "  --host               create a listed match, wait for the players, play it\n"
           "  --join               list matches, join the first (or --match) one, ready up\n"
           "  --join ADDRESS[:PORT] join a direct host (default port 7777), ready up\n"
           "  --direct             host: a direct game, without the matchmaking service\n"
           "  --lan                join: the first match (or --match NAME) found on the local network\n"
           "  --lan-port N         local-network discovery port (default 47777); hosts answer on it\n"
           "                       (alone: the port the menus host and look for matches on)\n"
           "  --matchmaker URL     matchmaking service (default http://127.0.0.1:8770); a host\n"
           "                       starts one of its own on 127.0.0.1 when none answers;\n"
           "                       without --host or --join, the menu's online games use it\n"
           "  --name NAME          this player's name\n"
           "  --mode ffa|lms|tdm   host: free-for-all, last man standing or team deathmatch\n"
           "  --map ID             host: the arena (default: the mode's first)\n"
           "  --kill-limit N       host: kills (or round wins) that end the match\n"
           "                       (alone: of the matches hosted from the menus)\n"
           "  --players N          host: players to wait for, the host included (default 2,\n"
           "                       or one more than --bots; at most 8)\n"
           "  --bots N             host: start N bot guests on this machine, ended with the host\n"
           "  --match NAME|ID      join: the match's listed name or network id\n"
           "  --bot                this device's own tank drives itself (alone: in every\n"
           "                       match played from the menus)\n"
           "  --events FILE        write one JSON line per match event this device saw\n"
           "                       (bot guests of a host write FILE with -bot1, -bot2, ... added)\n"
           "  --port N             host: game port (default 7777; 0 or a taken port picks a free one);\n"
           "                       alone: the port the menus host on\n";
}

// Expects args without the program name, since reading starts at index 0 and an argument that is
// no known option throws. When an option with a value is repeated, the last value stands. --help
// only sets a flag, so a mistake elsewhere on the line is still reported as an exception.
AppArguments ParseArguments(const std::vector<std::string>& args)
{
    AppArguments a;
    NetPlayArguments& n = a.net;
    RoleOptions given;
    bool sceneGiven = false;
    // Records an option that needs --host. It goes into both lists, so it is refused with --join
    // and also when no role is given.
    auto hostOnly = [&](const std::string& arg)
    {
        given.hostOnly.push_back(arg);
        given.network.push_back(arg);
    };
    auto joinOnly = [&](const std::string& arg)
    {
        given.joinOnly.push_back(arg);
        given.network.push_back(arg);
    };
    for (size_t i = 0; i < args.size(); ++i)
    {
        // Refers to the element, not to the index, so arg still names the option after ValueOf has
        // moved i on to the value.
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            a.help = true;
        else if (arg == "--headless")
            a.headless = true;
        else if (arg == "--mobile")
            a.mobile = true;
        else if (arg == "--touch")
            a.touch = true;
        else if (arg == "--verbose")
            a.verbose = true;
        else if (arg == "--frames")
            a.frames = Number<long>(arg, ValueOf(args, i), 0);
        else if (arg == "--seconds")
            a.seconds = Number<double>(arg, ValueOf(args, i), 0.0);
        else if (arg == "--seed")
            a.seed = Number<long long>(arg, ValueOf(args, i), 0);
        else if (arg == "--scene")
        {
            a.scene = ValueOf(args, i);
            sceneGiven = true;
        }
        else if (arg == "--content")
            a.contentDir = ValueOf(args, i);
        else if (arg == "--data-dir")
            a.dataDir = ValueOf(args, i);
        else if (arg == "--screenshot")
            a.screenshot = ValueOf(args, i);
        else if (arg == "--ui-script")
            a.uiScript = ValueOf(args, i);
        else if (arg == "--window")
            a.window = WindowSize(arg, ValueOf(args, i));
        else if (arg == "--host" || arg == "--join")
        {
            NetRole role = arg == "--host" ? NetRole::Host : NetRole::Join;
            // Repeating the same role is accepted; only a change from one to the other is an
            // error.
            if (n.role != NetRole::None && n.role != role)
                throw std::invalid_argument("options --host and --join exclude each other");
            // Only --join looks at the next argument, and it leaves an option there for the next
            // round of the loop. An empty argument is not taken as an address either, so the loop
            // then reports it as an unknown option.
            n.role = role;
            // An address may follow --join; an option never starts with a letter or digit.
            if (role == NetRole::Join && i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-')
                DirectAddress(args[++i], n);
        }
        else if (arg == "--lan")
        {
            n.lan = true;
            joinOnly(arg);
        }
        else if (arg == "--lan-port")
        {
            // Alone, the port the menus host and look for matches on.
            n.lanPort = Number<int>(arg, ValueOf(args, i), 1, 65535);
        }
        else if (arg == "--direct")
        {
            n.direct = true;
            hostOnly(arg);
        }
        else if (arg == "--matchmaker")
        {
            // Also the menu's service when the game is played by hand.
            n.matchmaker = MatchmakerUrl(ValueOf(args, i));
        }
        else if (arg == "--name")
        {
            n.name = NonEmpty(arg, ValueOf(args, i));
            // Added to network alone because a name suits host and guest alike, but needs one of
            // them.
            given.network.push_back(arg);
        }
        else if (arg == "--bot")
            n.bot = true; // alone: the tank of every match played from the menus
        else if (arg == "--events")
            n.eventsFile = NonEmpty(arg, ValueOf(args, i));
        else if (arg == "--mode")
        {
            n.mode = Mode(ValueOf(args, i));
            hostOnly(arg);
        }
        else if (arg == "--map")
        {
            n.map = NonEmpty(arg, ValueOf(args, i));
            hostOnly(arg);
        }
        else if (arg == "--kill-limit")
        {
            // Alone, the limit of the matches the menus host.
            n.killLimit = Number<int>(arg, ValueOf(args, i), 1);
            // Left out of network on purpose: alone it applies to the menus' matches, yet with
            // --join it is still refused.
            given.hostOnly.push_back(arg);
        }
        else if (arg == "--players")
        {
            n.players = Number<int>(arg, ValueOf(args, i), 1, MAX_PLAYERS);
            given.playersGiven = true;
            hostOnly(arg);
        }
        else if (arg == "--bots")
        {
            // One seat is the host's, so at most MAX_PLAYERS - 1, that is 7, are left for bots.
            n.bots = Number<int>(arg, ValueOf(args, i), 0, MAX_PLAYERS - 1);
            hostOnly(arg);
        }
        else if (arg == "--port")
        {
            // Alone, the port the menus host on.
            n.port = Number<int>(arg, ValueOf(args, i), 0, 65535);
            given.hostOnly.push_back(arg);
        }
        else if (arg == "--match")
        {
            n.match = NonEmpty(arg, ValueOf(args, i));
            joinOnly(arg);
        }
        else
            throw std::invalid_argument("unknown option '" + arg + "'; see --help");
    }
    // Both calls need the final role, so they cannot move into the loop.
    CheckRoles(a, given);
    SettlePlayerCount(a, given);
    // A network game from the command line starts in the menu scene, not on the title screen.
    if (a.net.role != NetRole::None && !sceneGiven)
        a.scene = "LobbyScene";
    return a;
}
