#include "Arguments.h"

#include <stdexcept>

namespace
{
const std::string& ValueOf(const std::vector<std::string>& args, size_t& i)
{
    if (i + 1 >= args.size())
        throw std::invalid_argument("option " + args[i] + " needs a value; see --help");
    return args[++i];
}

template <typename T> T Number(const std::string& option, const std::string& text, T min)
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
        used = 0;
    }
    if (used != text.size() || text.empty() || value < min)
        throw std::invalid_argument("option " + option + " takes a number >= " + std::to_string(min) +
                                    ", got '" + text + "'");
    return value;
}
} // namespace

const char* UsageText()
{
    return "Usage: vostrel [options]\n"
           "Vostrel, a tank-battle game.\n"
           "\n"
           "  --help               show this text and exit\n"
           "  --headless           run without a window or sound device\n"
           "  --frames N           run N frames, then exit\n"
           "  --seconds S          run S seconds, then exit\n"
           "  --seed N             seed the shared random generator\n"
           "  --scene NAME         first scene to load (default LobbyScene); an arena (Dunes, Oasis,\n"
           "                       Glacier) starts a free-for-all against three computer tanks:\n"
           "                       WASD/arrows drive, the mouse aims, the left button charges and\n"
           "                       fires, Escape quits\n"
           "  --content DIR        content folder (default: the built-in one)\n"
           "  --data-dir DIR       folder for the profile and other saved data\n"
           "  --mobile             behave as on a phone (touch pad, no quit button)\n"
           "  --touch              the left mouse button acts as one finger\n"
           "  --screenshot PATH    write the last frame drawn as PNG when exiting\n"
           "  --verbose            show debug log lines\n";
}

AppArguments ParseArguments(const std::vector<std::string>& args)
{
    AppArguments a;
    for (size_t i = 0; i < args.size(); ++i)
    {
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
            a.scene = ValueOf(args, i);
        else if (arg == "--content")
            a.contentDir = ValueOf(args, i);
        else if (arg == "--data-dir")
            a.dataDir = ValueOf(args, i);
        else if (arg == "--screenshot")
            a.screenshot = ValueOf(args, i);
        else
            throw std::invalid_argument("unknown option '" + arg + "'; see --help");
    }
    return a;
}
