#pragma once
#include "scene/GameObject.h"

namespace Vostrel::Extensions::SceneObjectExtensions
{
// Sets the layer of the object and of everything below it, depth-first in child order.
void SetLayerRecursively(Engine::GameObject& object, int layer);
} // namespace Vostrel::Extensions::SceneObjectExtensions
