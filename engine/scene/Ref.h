#pragma once
// Ref<T>: a handle to a scene object, component or asset that compares false
// once its target is destroyed. Keep these across frames, never raw pointers.
#include "core/Errors.h"
#include "scene/Object.h"

#include <memory>
#include <type_traits>

namespace Engine
{
template <typename T> class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_Target(target), m_Life(LifeOf(target)) {}
    Ref(T& target) : Ref(&target) {}

    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : m_Target(other.m_Target), m_Life(other.m_Life)
    {
    }

    T* Get() const { return (m_Life && m_Life->alive) ? m_Target : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    void Reset()
    {
        m_Target = nullptr;
        m_Life.reset();
    }

    // Dynamic cast to a related type; empty when the target is not a U.
    template <typename U> Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    template <typename U> bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    template <typename U> friend class Ref;

    static std::shared_ptr<LifeToken> LifeOf(T* target)
    {
        if (!target)
            return nullptr;
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<const Object*>(target)->life();
        else
        {
            auto* object = dynamic_cast<const Object*>(target);
            return object ? object->life() : nullptr;
        }
    }

    T& Checked() const
    {
        T* target = Get();
        if (!target)
            throw InvalidOperationError(m_Target
                                            ? "[scene] the object behind this reference has been destroyed"
                                            : "[scene] the reference is not set");
        return *target;
    }

    T* m_Target = nullptr;
    std::shared_ptr<LifeToken> m_Life;
};
} // namespace Engine
