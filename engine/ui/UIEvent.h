#pragma once
// Widget events: listeners added in code plus calls authored in content
// ("m_OnClick": [{"m_Target": {"path": "Menu", "component": "MainMenuUI"}, "m_Method": "ShowDefaultPanel"}]).
// Authored calls name a method registered with ENGINE_REGISTER_UI_METHOD.
#include "core/Event.h"
#include "core/Fields.h"
#include "scene/Component.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine::UI
{
// One authored call: a method on a component, with a fixed argument, or with the
// event's own argument when m_Dynamic is set and the method takes one.
struct PersistentCall
{
    Ref<Component> m_Target;
    std::string m_Method; // "Method" or "Type.Method"
    int m_Int = 0;
    float m_Float = 0;
    bool m_Bool = false;
    std::string m_String;
    bool m_Dynamic = true;

    static void Reflect(Fields<PersistentCall>& f)
    {
        f.Field("m_Target", &PersistentCall::m_Target)
            .Field("m_Method", &PersistentCall::m_Method)
            .Field("m_Int", &PersistentCall::m_Int)
            .Field("m_Float", &PersistentCall::m_Float)
            .Field("m_Bool", &PersistentCall::m_Bool)
            .Field("m_String", &PersistentCall::m_String)
            .Field("m_Dynamic", &PersistentCall::m_Dynamic);
    }
};

using CallArgument = std::variant<std::monostate, int, float, bool, std::string>;

// Methods that authored calls and animation events may name.
class UIMethodRegistry
{
public:
    using Invoker = std::function<void(Component&, const PersistentCall&, const CallArgument&)>;
    struct Entry
    {
        std::string typeName;
        std::string method;
        std::function<bool(Component&)> accepts;
        Invoker invoke;
    };

    static UIMethodRegistry& Instance();
    void Register(Entry entry);
    // The entry for `method` ("Name" or "Type.Name") that accepts `target`, or null.
    const Entry* Find(Component& target, const std::string& method) const;
    // Logs a warning naming the method and the target when nothing matches.
    bool Invoke(const PersistentCall& call, const CallArgument& eventArgument) const;
    // Calls `method` with no argument on every component of `object` that has it (animation events).
    int SendMessage(GameObject& object, const std::string& method) const;

private:
    std::vector<Entry> m_Entries;
};

namespace Detail
{
template <typename A> A ArgumentFor(const PersistentCall& call, const CallArgument& dynamic)
{
    using V = std::decay_t<A>;
    if (call.m_Dynamic)
    {
        if (auto* v = std::get_if<V>(&dynamic))
            return *v;
        if constexpr (std::is_same_v<V, float>)
            if (auto* i = std::get_if<int>(&dynamic))
                return static_cast<float>(*i);
        if constexpr (std::is_same_v<V, int>)
            if (auto* f = std::get_if<float>(&dynamic))
                return static_cast<int>(*f);
    }
    if constexpr (std::is_same_v<V, int>)
        return call.m_Int;
    else if constexpr (std::is_same_v<V, float>)
        return call.m_Float;
    else if constexpr (std::is_same_v<V, bool>)
        return call.m_Bool;
    else
        return call.m_String;
}

template <typename T>
UIMethodRegistry::Entry MakeEntry(const char* typeName, const char* method, void (T::*fn)())
{
    return {typeName, method, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
            [fn](Component& c, const PersistentCall&, const CallArgument&) { (dynamic_cast<T&>(c).*fn)(); }};
}
template <typename T, typename A>
UIMethodRegistry::Entry MakeEntry(const char* typeName, const char* method, void (T::*fn)(A))
{
    static_assert(std::is_same_v<std::decay_t<A>, int> || std::is_same_v<std::decay_t<A>, float> ||
                      std::is_same_v<std::decay_t<A>, bool> || std::is_same_v<std::decay_t<A>, std::string>,
                  "authored calls pass an int, float, bool or string");
    return {typeName, method, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
            [fn](Component& c, const PersistentCall& call, const CallArgument& dynamic)
            { (dynamic_cast<T&>(c).*fn)(ArgumentFor<A>(call, dynamic)); }};
}
template <typename T, typename F> bool RegisterUIMethod(const char* typeName, const char* method, F fn)
{
    UIMethodRegistry::Instance().Register(MakeEntry<T>(typeName, method, fn));
    return true;
}

template <typename... Args> CallArgument FirstArgument(const Args&... args)
{
    if constexpr (sizeof...(Args) == 0)
        return std::monostate{};
    else
    {
        auto first = [](const auto& a, const auto&...) -> CallArgument
        {
            using V = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<V, int> || std::is_same_v<V, float> || std::is_same_v<V, bool> ||
                          std::is_same_v<V, std::string>)
                return a;
            else
                return std::monostate{};
        };
        return first(args...);
    }
}
} // namespace Detail

// A widget event (onClick, onValueChanged, ...).
template <typename... Args> class UIEvent
{
public:
    EventHandle AddListener(std::function<void(Args...)> listener)
    {
        return m_Listeners.Add(std::move(listener));
    }
    void RemoveListener(EventHandle handle) { m_Listeners.Remove(handle); }
    // Code listeners only; authored calls stay, as they belong to the content.
    void RemoveAllListeners() { m_Listeners.RemoveAll(); }
    size_t listenerCount() const { return m_Listeners.Count(); }

    // Code listeners first, then authored calls in order.
    void Invoke(Args... args)
    {
        m_Listeners.Invoke(args...);
        if (persistentCalls.empty())
            return;
        const CallArgument argument = Detail::FirstArgument(args...);
        const std::vector<PersistentCall> calls = persistentCalls;
        for (const PersistentCall& call : calls)
            UIMethodRegistry::Instance().Invoke(call, argument);
    }

    std::vector<PersistentCall> persistentCalls;

private:
    Event<Args...> m_Listeners;
};
} // namespace Engine::UI

namespace Engine
{
template <typename... Args> struct FieldTraits<UI::UIEvent<Args...>>
{
    static void Read(const Json& j, UI::UIEvent<Args...>& v, FieldContext& ctx)
    {
        FieldTraits<std::vector<UI::PersistentCall>>::Read(j, v.persistentCalls, ctx);
    }
    static Json Write(const UI::UIEvent<Args...>& v, FieldContext& ctx)
    {
        return FieldTraits<std::vector<UI::PersistentCall>>::Write(v.persistentCalls, ctx);
    }
};
} // namespace Engine

// Lets authored calls and animation events reach Type::Method (no argument, or one int,
// float, bool or string). Put it in the type's .cpp beside ENGINE_REGISTER_COMPONENT.
#define ENGINE_REGISTER_UI_METHOD(Type, Method)                                                              \
    static const bool ENGINE_CONCAT(s_UIMethodRegistered_, __LINE__) =                                       \
        ::Engine::UI::Detail::RegisterUIMethod<Type>(#Type, #Method, &Type::Method)
