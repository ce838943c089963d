#pragma once
// An authored list of maps, read by position; every device carries the same list in the same order.
#include "core/Errors.h"
#include "scene/Asset.h"

#include <string>
#include <vector>

namespace Vostrel::Map
{
template <typename T> class MapListBase : public Engine::Asset
{
public:
    // An index outside the list is a caller error.
    const T& operator[](int index) const
    {
        if (index < 0 || index >= Count())
            throw Engine::IndexError("[map] index " + std::to_string(index) + " is outside " + path() + " (" +
                                     std::to_string(m_Details.size()) + " entries)");
        return m_Details[static_cast<size_t>(index)];
    }
    int Count() const { return static_cast<int>(m_Details.size()); }

protected:
    std::vector<T> m_Details;
};
} // namespace Vostrel::Map
