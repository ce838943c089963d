/*
 * Keeps one process-wide table of 32 layer names and turns names into indices and bit masks. Load
 * fills the table through SetName, so masks built earlier don't pick up names loaded later.
 */
#include "scene/Layers.h"

#include "core/Log.h"

#include <array>

namespace Engine::Layers
{
namespace
{
// The table is built on first call, so it is ready even for code running during static
// initialization.
std::array<std::string, kCount>& Names()
{
    static std::array<std::string, kCount> names = []
    {
        std::array<std::string, kCount> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}
} // namespace

int NameToLayer(std::string_view name)
{
    auto& names = Names();
    // Unnamed slots are skipped, so an empty name gives -1 rather than the first free layer. If
    // two layers share a name, the lowest index wins.
    for (int i = 0; i < kCount; ++i)
        if (!names[i].empty() && names[i] == name)
            return i;
    return -1;
}

const std::string& LayerToName(int layer)
{
    static const std::string empty;
    if (layer < 0 || layer >= kCount)
        return empty;
    return Names()[layer];
}

void SetName(int layer, std::string name)
{
    if (layer < 0 || layer >= kCount)
    {
        Log::Error("[content] layer index " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    Names()[layer] = std::move(name);
}

uint32_t GetMask(std::initializer_list<std::string_view> names)
{
    // With "Characters" at layer 8, the names "Default" and "Characters" give 1 | 256 = 257.
    uint32_t mask = 0;
    for (std::string_view name : names)
    {
        int layer = NameToLayer(name);
        if (layer < 0)
            Log::Warning("[content] unknown layer '" + std::string(name) + "' in a layer mask");
        else
            mask |= 1u << layer;
    }
    return mask;
}

void Load(const Json& document, const std::string& file)
{
    auto it = document.find("layers");
    if (it == document.end())
        return;
    if (!it->is_object())
        throw ContentError(file, "layers", "expected an object of index to name");
    for (auto& [key, value] : it->items())
    {
        // Stays -1 when the key isn't a number, so the range check below rejects that case too.
        int index = -1;
        try
        {
            index = std::stoi(key);
        }
        catch (const std::exception&)
        {
        }
        if (index < 0 || index >= kCount || !value.is_string())
            throw ContentError(file, "layers." + key, "expected a layer index 0..31 mapped to a name");
        SetName(index, value.get<std::string>());
    }
}
} // namespace Engine::Layers
