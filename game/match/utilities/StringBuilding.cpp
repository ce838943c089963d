#include "match/utilities/StringBuilding.h"

#include "core/Format.h"

namespace Vostrel::Utilities::StringBuilding
{
std::string GetColorisedPlayerName(const std::string& name, const Engine::Color& colour)
{
    // ToHex gives "#RRGGBB"; the tag format supplies its own '#'.
    return Engine::Format("<color=#{0}>{1}</color>", colour.ToHex().substr(1), name);
}
} // namespace Vostrel::Utilities::StringBuilding
