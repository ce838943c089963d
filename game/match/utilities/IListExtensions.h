#pragma once
// Random picks over any indexable list (size() and operator[]), drawing from the shared generator.
#include "core/Errors.h"
#include "core/Random.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vostrel::Extensions::IListExtensions
{
// Index picked with probability weight / weightSum; a weight of 0 is never picked.
// weightSum is the caller's precomputed total of the weights.
template <typename List, typename WeightGetter>
int WeightedSelectionIndex(const List& elements, int weightSum, WeightGetter&& getElementWeight)
{
    if (weightSum <= 0)
        throw Engine::ArgumentError("weightSum", "WeightSum should be a positive value");

    int r = Engine::Random::Range(0, weightSum);

    const size_t count = static_cast<size_t>(std::size(elements));
    if (count == 0)
        throw Engine::InvalidOperationError("Cannot perform selection on an empty collection");

    for (size_t i = 0; i < count; ++i)
    {
        const int weight = static_cast<int>(getElementWeight(elements[i]));
        if (r < weight)
            return static_cast<int>(i);
        r -= weight;
    }
    throw Engine::ArgumentError("weightSum",
                                "Weighted selection exceeded indexable range. Is your weightSum correct?");
}

template <typename List, typename WeightGetter>
decltype(auto) WeightedSelection(const List& elements, int weightSum, WeightGetter&& getElementWeight)
{
    return elements[static_cast<size_t>(
        WeightedSelectionIndex(elements, weightSum, std::forward<WeightGetter>(getElementWeight)))];
}

// A new array with the list's elements in random order (inside-out Fisher-Yates); the list is unchanged.
template <typename List> auto Shuffle(const List& list)
{
    using Element = std::decay_t<decltype(list[0])>;
    const size_t count = static_cast<size_t>(std::size(list));
    std::vector<Element> result(count);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t j = static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(i) + 1));
        if (j != i)
            result[i] = result[j];
        result[j] = list[i];
    }
    return result;
}
} // namespace Vostrel::Extensions::IListExtensions
