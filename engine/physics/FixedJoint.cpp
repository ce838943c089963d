/*
 * Registers the fixed joint, which reflects only the fields of its base.
 */
#include "physics/FixedJoint.h"

#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"

ENGINE_REGISTER_COMPONENT(Engine::FixedJoint, "FixedJoint");

namespace Engine
{
void FixedJoint::Reflect(Fields<FixedJoint>& f)
{
    f.Base<Joint>();
}
} // namespace Engine
