#pragma once
// Whether a scene object that touched a zone is a tank: it carries the tank display, or it is
// the tank's root, which carries the tank's hit box while the display hangs below it.
#include "scene/GameObject.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"

namespace Vostrel::SinglePlayer
{
inline bool IsTank(const Engine::GameObject& obj)
{
    return obj.GetComponent<TankControllers::TankDisplay>() != nullptr ||
           obj.GetComponent<TankControllers::TankManager>() != nullptr;
}
} // namespace Vostrel::SinglePlayer
