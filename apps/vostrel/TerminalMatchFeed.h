#pragma once
// The kill feed and the final table of a headless match, printed as the match reports them.
#include "core/Event.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

class TerminalMatchFeed
{
public:
    explicit TerminalMatchFeed(std::ostream& out);
    ~TerminalMatchFeed();
    TerminalMatchFeed(const TerminalMatchFeed&) = delete;
    TerminalMatchFeed& operator=(const TerminalMatchFeed&) = delete;

    void Show(const nlohmann::ordered_json& event);

    // Text from the match (names come from other devices): rich-text tags and control
    // characters removed, so nothing reaches the terminal but what it shows.
    static std::string Plain(const std::string& text);

private:
    void ShowTable(const nlohmann::ordered_json& players);

    std::ostream& m_Out;
    Engine::EventHandle m_Handle = 0;
};
