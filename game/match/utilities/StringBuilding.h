#pragma once
// Rich-text helpers for player-facing texts.
#include "core/Color.h"

#include <string>

namespace Vostrel::Utilities::StringBuilding
{
// The name wrapped in a colour tag: "<color=#RRGGBB>name</color>" (alpha dropped).
std::string GetColorisedPlayerName(const std::string& name, const Engine::Color& colour);
} // namespace Vostrel::Utilities::StringBuilding
