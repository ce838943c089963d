#include "app/Records.h"

namespace Engine::Records
{
namespace
{
std::string Describe(const std::string& source, const std::string& key, const std::string& message)
{
    std::string text = "[records] ";
    if (!source.empty())
        text += source + ": ";
    if (!key.empty())
        text += "key '" + key + "': ";
    return text + message;
}
} // namespace

RecordError::RecordError(std::string source, std::string key, const std::string& message)
    : std::runtime_error(Describe(source, key, message)), m_Source(std::move(source)), m_Key(std::move(key))
{
}

namespace Detail
{
Json Parse(std::string_view text, const std::string& source)
{
    // A leading UTF-8 byte-order mark is allowed, as text readers honour it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    try
    {
        return Json::parse(text);
    }
    catch (const Json::exception& e) // syntax errors, and numbers too large for a double
    {
        throw RecordError(source, "", std::string("not valid JSON: ") + e.what());
    }
}

void Rethrow(const ContentError& error, const std::string& source)
{
    // ContentError's text carries its own prefix; keep only the reason.
    std::string what = error.what();
    std::string prefix =
        "[content] " + error.File() + (error.Field().empty() ? "" : ": field '" + error.Field() + "'") + ": ";
    std::string reason = what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
    throw RecordError(source, error.Field(), reason);
}
} // namespace Detail
} // namespace Engine::Records
