#pragma once
// Removes the listed components when it is created.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/RefFields.h"

#include <vector>

namespace Vostrel::Utilities
{
class MobileDisable : public Engine::Behaviour
{
public:
    std::vector<Engine::Ref<Engine::Behaviour>> m_ObjectsToDisable;

    static void Reflect(Engine::Fields<MobileDisable>& f)
    {
        f.Field("m_ObjectsToDisable", &MobileDisable::m_ObjectsToDisable);
    }

protected:
    void Awake() override;
};
} // namespace Vostrel::Utilities
