#pragma once
#include <cstdint>

namespace Vostrel::Map
{
// The themed effect set of a map.
enum class MapEffectsGroup : int32_t
{
    Desert = 0,
    Snow = 1,
};
} // namespace Vostrel::Map
