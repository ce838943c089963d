#pragma once
// Starts its object's animation at a random point, so that mines do not blink in step.
#include "scene/Behaviour.h"

namespace Vostrel::Effects
{
class MineTimer : public Engine::Behaviour
{
public: // engine callbacks
    void Start() override;
};
} // namespace Vostrel::Effects
