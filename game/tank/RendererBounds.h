#pragma once
// Unions of the world bounds of the visible mesh renderers under an object.
#include "core/Bounds.h"
#include "scene/GameObject.h"

#include <optional>

namespace Vostrel::TankControllers
{
// Grows `bounds` by every enabled, active mesh renderer at or below `root`; with
// requireVolume, flat ones (zero size on an axis) are left out.
void EncapsulateVisibleMeshes(const Engine::GameObject& root, bool requireVolume,
                              std::optional<Engine::Bounds>& bounds);
void Encapsulate(std::optional<Engine::Bounds>& bounds, const Engine::Bounds& other);
} // namespace Vostrel::TankControllers
