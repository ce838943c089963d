/*
 * Keeps one table of component types and one of asset types, both keyed by registered name, plus
 * an index from C++ type to component name. A lookup by type goes through that index and then the
 * name table; an unknown name or type gives null.
 */
#include "scene/ComponentRegistry.h"

#include "core/Log.h"

namespace Engine
{
// Built on first use, so static initialisers in other source files can register types in whatever
// order they run.
ComponentRegistry& ComponentRegistry::Instance()
{
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(ComponentType type)
{
    if (m_Components.count(type.name))
        Log::Warning("[content] component type '" + type.name + "' registered twice; keeping the first");
    else
    {
        m_ComponentNames.emplace(type.type, type.name);
        std::string name = type.name;
        m_Components.emplace(std::move(name), std::move(type));
    }
}

void ComponentRegistry::Register(AssetType type)
{
    if (m_Assets.count(type.name))
        Log::Warning("[content] asset type '" + type.name + "' registered twice; keeping the first");
    else
    {
        std::string name = type.name;
        m_Assets.emplace(std::move(name), std::move(type));
    }
}

const ComponentType* ComponentRegistry::FindComponent(std::string_view name) const
{
    auto it = m_Components.find(std::string(name));
    // The pointer outlasts later registrations, since unordered_map does not move its elements
    // when it grows.
    return it == m_Components.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::FindComponent(std::type_index type) const
{
    auto it = m_ComponentNames.find(type);
    return it == m_ComponentNames.end() ? nullptr : FindComponent(it->second);
}

const AssetType* ComponentRegistry::FindAsset(std::string_view name) const
{
    auto it = m_Assets.find(std::string(name));
    return it == m_Assets.end() ? nullptr : &it->second;
}
} // namespace Engine
