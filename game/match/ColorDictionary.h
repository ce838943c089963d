/*
 * Keeps colour and value pairs in a vector and finds a key by scanning from the front, so lookup
 * time grows with the number of entries. Set searches before it appends, which keeps each key
 * unique.
 */
#pragma once
// A small map keyed by colour (exact equality of the four components), in insertion order.
#include "core/Color.h"

#include <utility>
#include <vector>

namespace Vostrel
{
template <typename V> class ColorDictionary
{
public:
    // The pointer leads into the vector: adding a new key or calling Clear can invalidate it.
    V* Find(const Engine::Color& key)
    {
        for (auto& [colour, value] : m_Entries)
            if (colour == key)
                return &value;
        return nullptr;
    }
    // Reuses the scan above; it changes nothing, and the result is const again.
    const V* Find(const Engine::Color& key) const { return const_cast<ColorDictionary*>(this)->Find(key); }
    bool Contains(const Engine::Color& key) const { return Find(key) != nullptr; }
    // Adds or overwrites.
    void Set(const Engine::Color& key, V value)
    {
        if (V* existing = Find(key))
            *existing = std::move(value);
        else
            m_Entries.emplace_back(key, std::move(value));
    }
    int Count() const { return static_cast<int>(m_Entries.size()); }
    void Clear() { m_Entries.clear(); }
    const std::vector<std::pair<Engine::Color, V>>& entries() const { return m_Entries; }

private:
    std::vector<std::pair<Engine::Color, V>> m_Entries;
};
} // namespace Vostrel
