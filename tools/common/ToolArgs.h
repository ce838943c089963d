// Command-line parsing shared by the build-time generators: options that take a
// value, plain flags, --help/-h, and one way of reporting bad input.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tools
{
// Prints "[tool] message (see tool --help)" and returns the exit code for bad input.
inline int Fail(std::string_view tool, const std::string& message)
{
    std::fprintf(stderr, "[%.*s] %s (see %.*s --help)\n", static_cast<int>(tool.size()), tool.data(),
                 message.c_str(), static_cast<int>(tool.size()), tool.data());
    return 2;
}

class ToolArgs
{
public:
    ToolArgs(std::string_view tool, std::function<void()> printHelp)
        : m_Tool(tool), m_PrintHelp(std::move(printHelp))
    {
    }

    // An option followed by its value ("--out DIR"); a later one wins.
    template <class T> ToolArgs& Value(std::string name, T& target)
    {
        m_Values.emplace_back(std::move(name), [&target](const char* value) { target = value; });
        return *this;
    }

    ToolArgs& Flag(std::string name, bool& target)
    {
        m_Flags.emplace_back(std::move(name), &target);
        return *this;
    }

    // Reads the arguments in order. Returns the exit code when the run ends here
    // (0 after the help text, Fail's code on a bad argument), nothing to carry on.
    std::optional<int> Parse(int argc, char** argv) const
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h")
            {
                m_PrintHelp();
                return 0;
            }
            if (auto value = Find(m_Values, arg))
            {
                if (i + 1 >= argc)
                    return Fail(m_Tool, arg + " needs a value");
                (*value)(argv[++i]);
            }
            else if (auto flag = Find(m_Flags, arg))
                **flag = true;
            else
                return Fail(m_Tool, "unknown argument '" + arg + "'");
        }
        return std::nullopt;
    }

private:
    template <class Target>
    static const Target* Find(const std::vector<std::pair<std::string, Target>>& options,
                              const std::string& arg)
    {
        for (const auto& [name, target] : options)
            if (name == arg)
                return &target;
        return nullptr;
    }

    std::string m_Tool;
    std::function<void()> m_PrintHelp;
    std::vector<std::pair<std::string, std::function<void(const char*)>>> m_Values;
    std::vector<std::pair<std::string, bool*>> m_Flags;
};
} // namespace Tools
