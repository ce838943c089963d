#include "match/rules/Team.h"

#include <algorithm>

namespace Vostrel::Rules
{
std::string Team::teamName() const
{
    std::string upper = m_TeamName;
    // ASCII only: the same on every device whatever its locale.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c)
                   { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}
} // namespace Vostrel::Rules
