/*
 * Subscribes to the match event log and turns the events it knows into lines on the given stream.
 * Text taken from an event passes through Plain before it is printed, both in the feed lines and
 * in the table. The stream is held by reference, so it must outlive this object, and the
 * destructor unsubscribes because the callback captures this.
 */
#include "TerminalMatchFeed.h"

#include "networking/MatchEventLog.h"

#include <cstdio>
#include <regex>

using Vostrel::Networking::MatchEventLog;

TerminalMatchFeed::TerminalMatchFeed(std::ostream& out) : m_Out(out)
{
    m_Handle = MatchEventLog::reported().Add([this](const nlohmann::ordered_json& event) { Show(event); });
}

TerminalMatchFeed::~TerminalMatchFeed()
{
    MatchEventLog::reported().Remove(m_Handle);
}

std::string TerminalMatchFeed::Plain(const std::string& text)
{
    // Turns "<color=#ff0000>Ann</color>" into "Ann"; other angle brackets, as in "<3", stay. Being
    // static, the pattern is compiled once.
    static const std::regex TAG(R"(</?(?:color|b|i|size)(?:=[^>]*)?>)");
    std::string untagged = std::regex_replace(text, TAG, "");
    std::string plain;
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // fail the test. Newlines and tabs go too, so a name cannot break a table row.
    for (unsigned char c : untagged)
        if (c >= 0x20 && c != 0x7f)
            plain.push_back(static_cast<char>(c));
    return plain;
}

namespace
{
std::string Text(const nlohmann::ordered_json& event, const char* key)
{
    // A missing key or a value that is not a string gives empty text instead of a JSON exception.
    auto it = event.find(key);
    return it != event.end() && it->is_string() ? TerminalMatchFeed::Plain(it->get<std::string>())
                                                : std::string();
}
} // namespace

void TerminalMatchFeed::Show(const nlohmann::ordered_json& event)
{
    const std::string name = event.value("event", "");
    if (name == "RpcAnnounceKill")
        m_Out << "  " << Text(event, "msg") << "\n";
    else if (name == "RpcRoundStarting")
        m_Out << "-- round starting --\n";
    else if (name == "RpcRoundEnding")
        m_Out << "-- round over: " << Text(event, "winnerText") << " --\n";
    else if (name == "RpcGameEnd")
        m_Out << "-- match over --\n";
    else if (name == "RpcDisplayEveryoneBailed")
        m_Out << "GAME OVER: Everyone left the arena, press the pause / escape button to exit the game :O\n";
    else if (name == "MatchResults" && event.contains("players"))
        ShowTable(event["players"]);
    else
        return;
    m_Out.flush();
}

void TerminalMatchFeed::ShowTable(const nlohmann::ordered_json& players)
{
    char line[160];
    std::snprintf(line, sizeof line, "%-5s %-24s %6s %7s\n", "Rank", "Player", "Score", "Gears");
    m_Out << line;
    for (const auto& p : players)
    {
        // Cutting the name to its column keeps the numbers aligned and a row, at most 61
        // characters, within the buffer.
        std::string player = Plain(p.value("name", std::string("?")));
        if (player.size() > 24)
            player.resize(24);
        std::snprintf(line, sizeof line, "%-5d %-24s %6d %7d\n", p.value("rank", 0), player.c_str(),
                      p.value("score", 0), p.value("award", 0));
        m_Out << line;
    }
}
