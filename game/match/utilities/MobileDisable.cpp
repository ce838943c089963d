/*
 * Requests destruction of the listed components on waking; references that are empty are skipped
 * before they are dereferenced.
 */
#include "match/utilities/MobileDisable.h"

#include "scene/ComponentRegistry.h"
#include "scene/World.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Utilities::MobileDisable, "MobileDisable");

namespace Vostrel::Utilities
{
void MobileDisable::Awake()
{
    for (auto& entry : m_ObjectsToDisable)
        if (entry)
            world().Destroy(*entry);
}
} // namespace Vostrel::Utilities
