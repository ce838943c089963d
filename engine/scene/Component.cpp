/*
 * Passes a component's lookups to its GameObject and its routines and enable switches to the
 * World, so these calls need m_GameObject to be set.
 */
#include "scene/Component.h"

#include "scene/GameObject.h"
#include "scene/RoutineScheduler.h"
#include "scene/World.h"

namespace Engine
{
Component::~Component() = default;

World& Component::world() const
{
    return m_GameObject->world();
}
const std::string& Component::name() const
{
    return m_GameObject->name();
}

bool Component::isActiveAndEnabled() const
{
    return m_Enabled && m_GameObject->activeInHierarchy();
}

void Component::SetEnabledInternal(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    World& w = world();
    if (enabled)
    {
        // On an object that is inactive or not yet awoken, only the flag changes. m_EnableCalled
        // keeps the calls paired: no second enable without a disable between, and no disable
        // without an enable.
        if (m_Awoken && m_GameObject->activeInHierarchy() && !m_EnableCalled && !m_DestroyRequested)
            w.EnableComponent(*this);
    }
    else if (m_EnableCalled)
        w.DisableComponent(*this);
}

RoutineId Component::StartRoutine(Routine routine)
{
    World& w = world();
    return w.routines().Start(*this, std::move(routine), w.clock());
}

void Component::StopRoutine(RoutineId id)
{
    world().routines().Stop(id);
}

void Component::StopAllRoutines()
{
    world().routines().StopAll(*this);
}
} // namespace Engine
