#pragma once
#include "physics/Joint.h"

namespace Engine
{
// Locks the relative pose the bodies have when the joint forms.
class FixedJoint : public Joint
{
public:
    static void Reflect(Fields<FixedJoint>& f);
};
} // namespace Engine
