#pragma once
// A mission level waits behind its briefing until START is pressed; tests press it as a player
// does, with the UI script's click at the button's centre.
#include <string>

namespace VostrelTest
{
inline const std::string BRIEFING_START = "MissionBriefing/Canvas/Panel/Start";
// The briefing shows behind the loading screen, which fades out within a second.
inline const std::string PRESS_BRIEFING_START =
    "wait-for " + BRIEFING_START + "\nwait 1\npress " + BRIEFING_START + "\n";
} // namespace VostrelTest
