#pragma once
// Command-line options of the game executable.
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
};

// Throws std::invalid_argument with a message naming the option and the value.
AppArguments ParseArguments(const std::vector<std::string>& args);
const char* UsageText();
