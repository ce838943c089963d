#pragma once
// A component that can be switched on and off; OnEnable/OnDisable follow the switch.
#include "scene/Component.h"

namespace Engine
{
class Behaviour : public Component
{
public:
    void SetEnabled(bool enabled) { SetEnabledInternal(enabled); }
};
} // namespace Engine
