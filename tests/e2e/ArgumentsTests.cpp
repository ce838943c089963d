// The command line of the game: every network option, its defaults and its refusals.
#include "Arguments.h"

#include <gtest/gtest.h>

namespace
{
// Taking the vector by value lets a test pass a braced list of words. The lists start at the first
// option, with no program name before it. An exception from ParseArguments passes straight through
// to the caller, which the test of bad values relies on.
AppArguments Parse(std::vector<std::string> args)
{
    return ParseArguments(args);
}

TEST(Arguments, NetworkOptionsReachTheirFields)
{
    // Sets both --bots with a value and the bare flag --bot, so a parser that took one for the
    // other would fail here. The counts also have to agree: 2 bots fit into 4 players, while 3
    // bots with 2 players are refused further down.
    AppArguments host = Parse(
        {"--headless", "--host", "--matchmaker", "http://127.0.0.1:9000", "--name", "Ada",       "--mode",
         "tdm",        "--map",  "Desert",       "--kill-limit",          "3",      "--players", "4",
         "--bots",     "2",      "--events",     "out/host.jsonl",        "--port", "0",         "--bot"});
    EXPECT_EQ(host.net.role, NetRole::Host);
    EXPECT_EQ(host.net.matchmaker, "http://127.0.0.1:9000");
    EXPECT_EQ(host.net.name, "Ada");
    EXPECT_EQ(host.net.mode, "tdm");
    EXPECT_EQ(host.net.map, "Desert");
    EXPECT_EQ(host.net.killLimit, 3);
    EXPECT_EQ(host.net.players, 4);
    EXPECT_EQ(host.net.bots, 2);
    EXPECT_EQ(host.net.eventsFile, "out/host.jsonl");
    EXPECT_EQ(host.net.port, 0);
    EXPECT_TRUE(host.net.bot);

    // The match name is a single element of the list, so its space and bars must arrive unchanged.
    AppArguments guest = Parse({"--join", "--match", "|FFA| Ada", "--bot"});
    EXPECT_EQ(guest.net.role, NetRole::Join);
    EXPECT_EQ(guest.net.match, "|FFA| Ada");
    EXPECT_TRUE(guest.net.matchmaker.empty()) << "empty means the well-known local service";

    // Alone, they steer the matches played from the menus.
    AppArguments menus = Parse({"--bot", "--events", "menus.jsonl", "--kill-limit", "2"});
    // With neither --host nor --join the role stays None, and these options are still accepted.
    // That does not hold for every option: --name without a role is an error.
    EXPECT_EQ(menus.net.role, NetRole::None);
    EXPECT_TRUE(menus.net.bot);
    EXPECT_EQ(menus.net.eventsFile, "menus.jsonl");
    EXPECT_EQ(menus.net.killLimit, 2);
}

TEST(Arguments, JoinTakesAnOptionalDirectAddress)
{
    // The word after --join is optional. When it is missing, or the next word is another option
    // such as --bot, the address stays empty and the port keeps its default. An address without a
    // port gets the same default.
    struct Case
    {
        std::vector<std::string> args;
        std::string address;
        int port;
    } cases[] = {
        {{"--join"}, "", DEFAULT_GAME_PORT},
        {{"--join", "--bot"}, "", DEFAULT_GAME_PORT},
        {{"--join", "192.168.1.20"}, "192.168.1.20", DEFAULT_GAME_PORT},
        {{"--join", "127.0.0.1:40001", "--bot"}, "127.0.0.1", 40001},
        {{"--join", "tank-box.lan:7000"}, "tank-box.lan", 7000},
    };
    for (const Case& c : cases)
    {
        // The checks below don't stop the loop, so the trace tells which row a failure belongs to.
        SCOPED_TRACE(testing::PrintToString(c.args));
        AppArguments a = Parse(c.args);
        EXPECT_EQ(a.net.role, NetRole::Join);
        EXPECT_EQ(a.net.address, c.address);
        EXPECT_EQ(a.net.addressPort, c.port);
    }
    EXPECT_TRUE(Parse({"--host", "--direct"}).net.direct);
    // A match can be named together with --lan, but not together with a direct address, which is
    // refused below.
    AppArguments lan = Parse({"--join", "--lan", "--lan-port", "40000", "--match", "|FFA| Ada"});
    EXPECT_TRUE(lan.net.lan);
    EXPECT_EQ(lan.net.lanPort, 40000);
    EXPECT_EQ(lan.net.match, "|FFA| Ada");
    EXPECT_EQ(Parse({"--host"}).net.lanPort, DEFAULT_LAN_PORT);
    // Alone it moves the menus' discovery port, for windowed games side by side.
    AppArguments windowed = Parse({"--lan-port", "5000", "--port", "0"});
    EXPECT_EQ(windowed.net.role, NetRole::None);
    EXPECT_EQ(windowed.net.lanPort, 5000);
    EXPECT_EQ(windowed.net.port, 0);
}

TEST(Arguments, PlayerCountFollowsTheBots)
{
    // Without --players the count is the bots plus one, but at least 2: 3 bots give 4, while 0
    // bots give 2 and not 1. An explicit --players is kept as given, even 1, as long as the bots
    // fit.
    struct Case
    {
        std::vector<std::string> args;
        int players;
    } cases[] = {
        {{"--host"}, 2},
        {{"--host", "--bots", "3"}, 4},
        {{"--host", "--bots", "0"}, 2},
        {{"--host", "--players", "1"}, 1},
        {{"--host", "--bots", "1", "--players", "3"}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Parse(c.args).net.players, c.players);
    }
}

TEST(Arguments, BadValuesAreNamedInTheError)
{
    // Each fragment is only a part of the expected message, so the text around it may change
    // freely. Numbers must be read whole: '5x' is refused, not taken as 5. The lower bound depends
    // on the option: --port accepts 0, but the port after --join and --lan-port start at 1.
    struct Case
    {
        std::vector<std::string> args;
        std::string fragment;
    } cases[] = {
        {{"--host", "--join"}, "--host and --join exclude each other"},
        {{"--mode", "ctf", "--host"}, "--mode takes ffa, lms or tdm, got 'ctf'"},
        {{"--host", "--kill-limit", "0"}, "--kill-limit takes a number >= 1, got '0'"},
        {{"--host", "--kill-limit", "5x"}, "--kill-limit takes a number >= 1, got '5x'"},
        {{"--host", "--players", "9"}, "--players takes a number from 1 to 8, got '9'"},
        {{"--host", "--bots", "-1"}, "--bots takes a number from 0 to 7, got '-1'"},
        {{"--host", "--bots", "3", "--players", "2"}, "--bots 3 needs --players of at least 4"},
        {{"--host", "--port", "65536"}, "--port takes a number from 0 to 65535, got '65536'"},
        {{"--host", "--matchmaker", "127.0.0.1:8770"}, "--matchmaker takes a URL"},
        {{"--host", "--matchmaker", "http://host:80?x=1"}, "--matchmaker takes a URL"},
        {{"--host", "--name", ""}, "--name needs a non-empty value"},
        {{"--host", "--events"}, "--events needs a value"},
        {{"--join", "--bots", "2"}, "--bots is for --host, not --join"},
        {{"--join", "--port", "7000"}, "--port is for --host, not --join"},
        {{"--join", "--kill-limit", "2"}, "--kill-limit is for --host, not --join"},
        {{"--host", "--match", "42"}, "--match is for --join, not --host"},
        {{"--name", "Ada"}, "--name needs --host or --join"},
        {{"--host", "--kick"}, "unknown option '--kick'"},
        {{"--join", "127.0.0.1:0"}, "--join takes a number from 1 to 65535, got '0'"},
        {{"--join", "127.0.0.1:99999"}, "--join takes a number from 1 to 65535, got '99999'"},
        {{"--join", "host name"}, "--join takes ADDRESS or ADDRESS:PORT"},
        {{"--join", "a;rm -rf /"}, "--join takes ADDRESS or ADDRESS:PORT"},
        {{"--join", "10.0.0.1:"}, "--join takes ADDRESS or ADDRESS:PORT"},
        {{"--join", "--direct"}, "--direct is for --host, not --join"},
        {{"--host", "--direct", "--matchmaker", "http://127.0.0.1:1"},
         "--matchmaker does not go with a direct game"},
        {{"--join", "10.0.0.1", "--match", "x"}, "--match does not go with --join ADDRESS"},
        {{"--join", "10.0.0.1", "--lan"}, "--lan does not go with --join ADDRESS"},
        {{"--host", "--lan"}, "--lan is for --join, not --host"},
        {{"--join", "--lan-port", "0"}, "--lan-port takes a number from 1 to 65535, got '0'"},
        {{"--lan-port", "70000"}, "--lan-port takes a number from 1 to 65535, got '70000'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Reaching the line after Parse means the bad arguments were accepted; that is recorded as
        // a failure and the loop goes on. Only std::invalid_argument is caught, so an exception of
        // another type ends the test before the remaining rows are tried.
        try
        {
            Parse(c.args);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(Arguments, HelpListsEveryNetworkOption)
{
    std::string usage = UsageText();
    // The space after "--bot " and "--lan " matters: without it, the entries for --bots and
    // --lan-port would satisfy the search even if the shorter options were missing from the help.
    for (const char* option :
         {"--host", "--join", "--matchmaker URL", "--name NAME", "--mode ffa|lms|tdm", "--map ID",
          "--kill-limit N", "--players N", "--bots N", "--match NAME|ID", "--bot ", "--events FILE",
          "--port N", "--join ADDRESS[:PORT]", "--direct", "--lan ", "--lan-port N"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}
} // namespace
