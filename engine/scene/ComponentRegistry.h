/*
 * Turns a C++ class into a registry entry that can create, read and write its objects knowing only
 * a name. The macros define a static bool whose initialiser calls the matching Register template,
 * which fills an entry with type-erased functions and hands it to the single registry. Content
 * loading then finds the entry by its authored name and works through those functions.
 */
#pragma once
// Component and data-asset types registered by name, with their authored fields.
//
//   ENGINE_REGISTER_COMPONENT(MyGame::Spawner, "Spawner")
//
// The type's static Reflect(Engine::Fields<T>&) (optional) lists its fields.
#include "core/Fields.h"
#include "scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace Engine
{
class Asset;

struct ComponentType
{
    std::string name;
    // type_index has no default constructor, so void stands in until registration sets the real
    // type.
    std::type_index type = typeid(void);
    uint8_t phases = 0;
    // Empty when the class is abstract or has no default constructor; check it before calling.
    std::function<std::unique_ptr<Component>()> create;
    // Both read and write stay empty for a class that is not Reflectable. Each casts to the
    // registered class without a check, so pass only a component of exactly this entry's type.
    std::function<void(Component&, const Json&, FieldContext&)> read;
    std::function<Json(const Component&, FieldContext&)> write;
    std::vector<std::string> fieldNames;
};

struct AssetType
{
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Asset>()> create;
    std::function<void(Asset&, const Json&, FieldContext&)> read;
    // The keys a document may use for this type; with no reflected fields it is empty and every
    // authored field is refused.
    std::vector<std::string> fieldNames;
};

class ComponentRegistry
{
public:
    static ComponentRegistry& Instance();

    void Register(ComponentType type);
    void Register(AssetType type);
    const ComponentType* FindComponent(std::string_view name) const;
    const ComponentType* FindComponent(std::type_index type) const;
    const AssetType* FindAsset(std::string_view name) const;

private:
    std::unordered_map<std::string, ComponentType> m_Components;
    // Holds names rather than pointers, so a lookup by type takes a second step through
    // m_Components.
    std::unordered_map<std::type_index, std::string> m_ComponentNames;
    std::unordered_map<std::string, AssetType> m_Assets;
};

template <typename T> bool RegisterComponentType(const char* name)
{
    ComponentType t;
    t.name = name;
    t.type = typeid(T);
    t.phases = PhasesOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        t.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (Reflectable<T>)
    {
        t.read = [](Component& c, const Json& j, FieldContext& ctx)
        { ReadFields(static_cast<T&>(c), j, ctx); };
        t.write = [](const Component& c, FieldContext& ctx)
        { return WriteFields(static_cast<const T&>(c), ctx); };
        for (const auto& e : FieldsOf<T>().Entries())
            t.fieldNames.push_back(e.name);
    }
    ComponentRegistry::Instance().Register(std::move(t));
    // The result carries no information; it exists so that a static variable can be initialised by
    // the call.
    return true;
}

template <typename T> bool RegisterAssetType(const char* name)
{
    AssetType t;
    t.name = name;
    t.type = typeid(T);
    t.create = [] { return std::unique_ptr<Asset>(new T()); };
    if constexpr (Reflectable<T>)
    {
        t.read = [](Asset& a, const Json& j, FieldContext& ctx) { ReadFields(static_cast<T&>(a), j, ctx); };
        for (const auto& e : FieldsOf<T>().Entries())
            t.fieldNames.push_back(e.name);
    }
    ComponentRegistry::Instance().Register(std::move(t));
    return true;
}
} // namespace Engine

// The extra level makes the preprocessor expand __LINE__ before pasting. Pasting directly would
// give every variable the same name, ending in the literal text __LINE__.
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_COMPONENT(Type, Name)                                                                \
    static const bool ENGINE_CONCAT(s_ComponentRegistered_, __LINE__) =                                      \
        ::Engine::RegisterComponentType<Type>(Name)
#define ENGINE_REGISTER_ASSET(Type, Name)                                                                    \
    static const bool ENGINE_CONCAT(s_AssetRegistered_, __LINE__) = ::Engine::RegisterAssetType<Type>(Name)
