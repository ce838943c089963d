#pragma once
// One registered instance of T per run of its scene: a second object carrying T
// destroys itself whole and leaves the first alone.
#include "core/Event.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/World.h"

namespace Vostrel::Utilities
{
template <typename T> class Singleton : public Engine::Behaviour
{
public:
    static T* s_Instance() { return s_instance.Get(); }
    // A destroyed instance counts as absent.
    static bool s_InstanceExists() { return static_cast<bool>(s_instance); }
    static inline Engine::Event<> InstanceSet;

protected:
    // Registration; deriving classes that extend Awake call this first.
    void Awake() override
    {
        if (s_instance && s_instance.Get() != static_cast<T*>(this))
        {
            world().Destroy(gameObject());
            return;
        }
        s_instance = static_cast<T*>(this);
        if (InstanceSet.HasHandlers())
            InstanceSet();
    }

    void OnDestroy() override
    {
        if (s_instance.Get() == static_cast<T*>(this))
            s_instance.Reset();
    }

    static inline Engine::Ref<T> s_instance;
};
} // namespace Vostrel::Utilities
