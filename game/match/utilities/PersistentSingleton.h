#pragma once
// A Singleton whose first instance is kept across scene loads for the rest of the run.
#include "match/utilities/Singleton.h"

namespace Vostrel::Utilities
{
template <typename T> class PersistentSingleton : public Singleton<T>
{
protected:
    void Awake() override
    {
        Singleton<T>::Awake();
        // A rejected duplicate is marked too; its destruction is already requested.
        Engine::DontDestroyOnLoad(this->gameObject());
    }
};
} // namespace Vostrel::Utilities
