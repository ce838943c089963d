/*
 * Maps a theme to a fixed literal, with "Unknown" for values outside the enumeration.
 */
#include "effects/EffectsGroup.h"

namespace Vostrel::Effects
{
const char* ThemeName(Map::MapEffectsGroup group)
{
    switch (group)
    {
    case Map::MapEffectsGroup::Desert:
        return "Desert";
    case Map::MapEffectsGroup::Snow:
        return "Snow";
    }
    return "Unknown";
}
} // namespace Vostrel::Effects
