/*
 * Registers the spring joint and binds its settings to content fields on top of those of Joint;
 * the pull itself is computed in Simulation::ApplySprings.
 */
#include "physics/SpringJoint.h"

#include "core/GlmFields.h"
#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"

ENGINE_REGISTER_COMPONENT(Engine::SpringJoint, "SpringJoint");

namespace Engine
{
void SpringJoint::Reflect(Fields<SpringJoint>& f)
{
    f.Base<Joint>()
        .Field("m_Spring", &SpringJoint::m_Spring)
        .Field("m_Damper", &SpringJoint::m_Damper)
        .Field("m_MinDistance", &SpringJoint::m_MinDistance)
        .Field("m_MaxDistance", &SpringJoint::m_MaxDistance);
}
} // namespace Engine
